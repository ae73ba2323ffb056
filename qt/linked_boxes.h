// LinkedBoxes: what the last conversions tied together in the main window's three edit boxes,
// for the linked highlight, and the status bar's notice about them. Any change to a box ends
// its links and the notice; the handlers make them anew after each conversion.
#pragma once

#include <QObject>
#include <QPointer>
#include <array>

#include "core/text.h"
#include "links/conversion_links.h"

namespace marvek {

class EditBox;
class MainWindow;
class StatusBar;

class LinkedBoxes : public QObject {
    Q_OBJECT
public:
    // Made once for the window, as its child.
    static LinkedBoxes* Install(MainWindow& window);
    static LinkedBoxes* Of(const MainWindow& window);

    // After the first button wrote the listing of source (box 1's text) into box 2.
    void listingWritten(const Text& source);
    // After the second button wrote decoded, the decoding of listing (box 2's text), into box 3.
    void textDecoded(const Text& listing, const Text& decoded);

    const ConversionLinks& links() const { return links_; }

private:
    LinkedBoxes(MainWindow& window);
    void boxChanged(int number);
    void selectionChanged(int number);
    void showHighlights(int from);
    void showNotice(const QString& notice);

    std::array<QPointer<EditBox>, 3> boxes_;
    QPointer<StatusBar> statusBar_;
    ConversionLinks links_;
    int highlightFrom_ = 0;  // the box whose selection the highlight shows, 0 for none
};

}  // namespace marvek
