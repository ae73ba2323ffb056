// Times the real window's handlers on the offscreen platform: one click of each button on a
// text of 20,000 bytes, 1 MiB and 10 MiB (ASCII and Chinese mixed, with line breaks), each until
// the result is in its box and the box has been painted once; after each click the first key
// typed into the box it filled, where a click into the box as drawn puts the caret, until
// painted; one character typed at the end of the listing; the code page boundary alone on the
// text and on its listing; the links between the boxes and the notices that the first two
// clicks make, and a selection change in each box with its linked highlight drawn in the
// others; and the peak memory of the process. Memory is taken as the program takes it (the
// core's large buffers, core/alloc.h), though the texts are set by the logic, not pasted, so
// spare time makes nothing ready for the first click.
//   ui_click_bench            all three sizes
//   ui_click_bench --smoke    2,000 bytes only
//   ui_click_bench SIZE...    the given sizes in bytes
//   --code-page=N             in code page 950, 932 or 949 instead of 936: the same characters,
//                             those the code page lacks as "?"
// Each figure is printed as soon as it is measured, so a slow one does not hide the others.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "core/text.h"
#include "core/text_to_hex.h"
#include "qt/code_page.h"
#include "qt/edit_box.h"
#include "qt/main_window.h"
#include "qt/push_button.h"
#include "window/window_logic.h"

using namespace marvek;

namespace {

// Bytes in code page 936: ASCII words, Chinese characters (two bytes each), CR LF now and then.
std::string MixedText(std::size_t size) {
    static const char* const kPieces[] = {"Marvek ", "\xD6\xD0\xCE\xC4", " hex ", "\xB2\xE2\xCA\xD4\xCE\xC4\xB1\xBE",
                                          "0123456789", "\xA1\xA1", "text, ", "\xCA\xAE\xC1\xF9\xBD\xF8\xD6\xC6"};
    std::string s;
    s.reserve(size + 16);
    std::size_t i = 0, lineStart = 0;
    while (s.size() < size) {
        s += kPieces[i++ % (sizeof kPieces / sizeof *kPieces)];
        if (s.size() - lineStart > 120) {
            s += "\r\n";
            lineStart = s.size();
        }
    }
    // Cut without splitting a two-byte character: a lead byte left alone at the end goes.
    s.resize(size);
    std::size_t k = 0;
    while (k < s.size()) k += static_cast<unsigned char>(s[k]) >= 0x80 ? 2 : 1;
    if (k > s.size()) s.back() = 'x';
    return s;
}

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

double TimeClick(MainWindow& w, Button button, EditBox& result) {
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    w.button(button)->click();
    result.repaint();  // painted once, synchronously
    return Ms(t);
}

// One key typed with the caret at `at`, until painted.
double TimeKeyAt(EditBox& box, qsizetype at) {
    box.setFocus();
    box.setSelection(at, 0);
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(&box, &press);
    QApplication::sendEvent(&box, &release);
    box.repaint();
    return Ms(t);
}

double TimeTyping(EditBox& box) { return TimeKeyAt(box, box.text().size()); }

// The first edit of a box a button has just filled, as a user makes it: a click into the middle
// of the box as drawn, then a key; taken back afterwards, untimed.
double TimeFirstKey(EditBox& box) {
    const double ms = TimeKeyAt(box, box.positionAt(box.viewport()->rect().center()));
    box.undo();
    QApplication::processEvents();
    return ms;
}

long PeakRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bool smoke = false;
    CodePageId codePage = CodePageId::k936;
    std::vector<std::size_t> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        else if (std::strncmp(argv[i], "--code-page=", 12) == 0) codePage = static_cast<CodePageId>(std::atoi(argv[i] + 12));
        else sizes.push_back(std::strtoull(argv[i], nullptr, 10));
    }
    if (!IsOffered(static_cast<unsigned>(codePage))) {
        std::fprintf(stderr, "no such code page\n");
        return 2;
    }
    if (smoke) sizes = {2000};
    if (sizes.empty()) sizes = {20000, 1u << 20, 10u << 20};
    if (!CreateMainWindow()) return 1;
    MainWindow& w = *TheMainWindow();
    WindowLogic& logic = w.logic();
    logic.setCodePage(codePage);
    const QtCodePage boundary;
    QApplication::processEvents();

    for (std::size_t size : sizes) {
        // The mixed text's characters in the code page.
        const std::string source(boundary.encode(codePage, boundary.decode(CodePageId::k936, Text(MixedText(size)))).view());
        logic.SetEditText(Box::编辑框1, Text(source));
        const int runs = size <= 20000 ? 5 : 1;
        std::vector<double> hex, dec, type, strip, encode, decode, hexKey, decKey, stripKey;
        auto report = [size](const char* what, std::vector<double>& v) {
            std::sort(v.begin(), v.end());
            std::printf("%10zu bytes  %-28s %10.1f ms  (median of %zu)\n", size, what, v[v.size() / 2], v.size());
            std::fflush(stdout);
        };
        // The boundary alone: the source text and its listing, each through the code page.
        const WideText sourceString = boundary.decode(codePage, Text(source));
        const WideText listingString = boundary.decode(codePage, TextToHex(Text(source)));
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            const Text a = boundary.encode(codePage, sourceString);
            const Text b = boundary.encode(codePage, listingString);
            encode.push_back(Ms(t));
            t.restart();
            const WideText c = boundary.decode(codePage, a);
            const WideText d = boundary.decode(codePage, b);
            decode.push_back(Ms(t));
            if (a.view() != source || c != sourceString || d != listingString) {
                std::fprintf(stderr, "the code page round trip differs\n");
                return 1;
            }
        }
        report("encode text and listing", encode);
        report("decode text and listing", decode);
        for (int r = 0; r < runs; ++r) {
            hex.push_back(TimeClick(w, Button::按钮1, *w.editBox(Box::编辑框2)));
            hexKey.push_back(TimeFirstKey(*w.editBox(Box::编辑框2)));
            if (logic.GetEditText(Box::编辑框2).size() != 3 * source.size()) {
                std::fprintf(stderr, "listing has the wrong length\n");
                return 1;
            }
        }
        report("按钮1 text to hex", hex);
        report("  first key into 编辑框2 then", hexKey);
        for (int r = 0; r < runs; ++r) {
            dec.push_back(TimeClick(w, Button::按钮2, *w.editBox(Box::编辑框3)));
            decKey.push_back(TimeFirstKey(*w.editBox(Box::编辑框3)));
            if (logic.GetEditText(Box::编辑框3).view() != source) {
                std::fprintf(stderr, "decoded text differs from the source\n");
                return 1;
            }
        }
        report("按钮2 hex to text", dec);
        report("  first key into 编辑框3 then", decKey);
        // The part of each click that links the boxes and counts what the code page could
        // not hold, on its own (it is included in the clicks above).
        {
            LinkSession* linked = &w.logic().linkSession();
            std::vector<double> linkHex, linkDec;
            const Text sourceText(source);
            const Text listing = logic.GetEditText(Box::编辑框2);
            const Text decoded = logic.GetEditText(Box::编辑框3);
            for (int r = 0; r < runs; ++r) {
                QElapsedTimer t;
                t.start();
                linked->listingWritten(linked->mapListing(sourceText));
                linkHex.push_back(Ms(t));
                t.restart();
                linked->textDecoded(listing.view(), decoded);
                linkDec.push_back(Ms(t));
            }
            report("  of it 按钮1's links, notice", linkHex);
            report("  of it 按钮2's links, notice", linkDec);
            // A selection change in each box while all three are linked: the highlight found,
            // set, scrolled into view and painted in the other two boxes. Twenty selections
            // spread over the text, from its end back to its start.
            for (Box from : kBoxes) {
                EditBox& box = *w.editBox(from);
                std::vector<double> select;
                const qsizetype size = box.text().size();
                for (int k = 20; k-- > 0;) {
                    QApplication::processEvents();
                    QElapsedTimer t;
                    t.start();
                    box.setSelection(size * k / 20, 7);
                    for (Box other : kBoxes)
                        if (other != from) w.editBox(other)->repaint();
                    select.push_back(Ms(t));
                }
                const char* names[] = {"select in 编辑框1, highlight", "select in 编辑框2, highlight", "select in 编辑框3, highlight"};
                const double slowest = *std::max_element(select.begin(), select.end());
                report(names[Index(from)], select);
                std::printf("%10s        %-28s %10.1f ms\n", "", "  the slowest of them", slowest);
            }
        }
        for (int r = 0; r < runs; ++r) type.push_back(TimeTyping(*w.editBox(Box::编辑框2)));
        report("one key at the listing's end", type);
        for (int r = 0; r < runs; ++r) {
            logic.SetEditText(Box::编辑框2, TextToHex(Text(source)));
            strip.push_back(TimeClick(w, Button::按钮3, *w.editBox(Box::编辑框2)));
            stripKey.push_back(TimeFirstKey(*w.editBox(Box::编辑框2)));
        }
        report("按钮3 remove spaces", strip);
        report("  first key into 编辑框2 then", stripKey);
        std::printf("%10s        peak RSS so far %.1f MiB\n", "", static_cast<double>(PeakRssKiB()) / 1024.0);
    }
    std::printf("peak RSS: %.1f MiB\n", static_cast<double>(PeakRssKiB()) / 1024.0);
    delete TheMainWindow();
    return 0;
}
