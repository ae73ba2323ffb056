"""The locales the end-to-end tests start both builds under: each with the bytes 按钮1 lists for
中 there and the label of the code page the run starts in."""

LOCALES = [
    ("ja_JP.UTF-8", "92 86 ", "932 (Shift-JIS)"),
    ("zh_TW.UTF-8", "A4 A4 ", "950 (Big5)"),
    ("ko_KR.UTF-8", "F1 E9 ", "949 (UHC)"),
    ("zh_CN.UTF-8", "D6 D0 ", "936 (GBK)"),
    ("C.UTF-8", "D6 D0 ", "936 (GBK)"),
]
