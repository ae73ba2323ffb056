"""The locales the end-to-end tests start both builds under: each with the bytes 按钮1 lists for
中 there and the label of the code page the run starts in. And the text that tells GB18030 and
UTF-8 from GBK, with its listing in each and where each is in the 代码页 submenu; and the order
of that submenu, for the benchmarks that switch through it."""

LOCALES = [
    ("ja_JP.UTF-8", "92 86 ", "932 (Shift-JIS)"),
    ("zh_TW.UTF-8", "A4 A4 ", "950 (Big5)"),
    ("ko_KR.UTF-8", "F1 E9 ", "949 (UHC)"),
    ("zh_CN.UTF-8", "D6 D0 ", "936 (GBK)"),
    ("C.UTF-8", "D6 D0 ", "936 (GBK)"),
]

# The word for "code page" in the language Marvek speaks under each locale, in the banner and
# in what a screen reader hears. Linux: C names no language and gives Simplified Chinese; Wine
# reports English (0409) as the UI language of C.UTF-8.
CODE_PAGE_WORDS = {"ja": "コード ページ", "zh_TW": "字碼頁", "ko": "코드 페이지", "zh_CN": "代码页", "en": "code page"}


def code_page_word(locale, windows=False):
    language = locale.split(".")[0]
    if language in ("C", "POSIX"):
        return CODE_PAGE_WORDS["en" if windows else "zh_CN"]
    if language in CODE_PAGE_WORDS:
        return CODE_PAGE_WORDS[language]
    return CODE_PAGE_WORDS.get(language.split("_")[0], CODE_PAGE_WORDS["en"])


# A character beyond the first plane (a surrogate pair in the box) and the ideographic space,
# whose bytes differ between GBK, GB18030 and UTF-8.
WIDE = "中\U0001F600\u3000a"
# Downs in the 代码页 submenu, the label, WIDE's listing there, and the screenshot's name.
WIDE_CODE_PAGES = [
    (4, "54936 (GB18030)", "D6 D0 94 39 FC 36 A1 A1 61 ", "submenu-gb18030"),
    (5, "65001 (UTF-8)", "E4 B8 AD F0 9F 98 80 E3 80 80 61 ", None),
]

# Each code page by number: its place in the 代码页 submenu from the top, and Python's codec for
# the bytes 按钮1 lists there ("?" for a character outside it, as the window writes 3F).
MENU = {936: (0, "gbk"), 950: (1, "cp950"), 932: (2, "cp932"), 949: (3, "cp949"), 54936: (4, "gb18030"),
        65001: (5, "utf-8")}


def switch_probe(number):
    """What a switch to code page number by the menu's keys is checked with: the Downs to its
    entry, a text of a character beyond the first plane, and the listing 按钮1 must give for it."""
    downs, codec = MENU[number]
    probe = "中\U0001F600"
    return downs, probe, "".join(f"{b:02X} " for b in probe.encode(codec, errors="replace"))
