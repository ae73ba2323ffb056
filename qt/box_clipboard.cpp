#include "qt/box_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <optional>

#include "qt/qstring_units.h"

namespace marvek {

// Text that a box offers as the clipboard or the X selection, made only when a program asks
// for it: selecting or copying megabytes costs no copy until someone pastes. Until then it is
// a range of the box's text; the box has it keep its text before that text changes.
class OfferedText : public QMimeData {
public:
    OfferedText(const EditBoxModel& model, qsizetype from, qsizetype to) : model_(&model), from_(from), to_(to) {}

    // Whether it still reads the box, which may then move its range.
    bool isLive() const { return model_ != nullptr; }
    void setRange(qsizetype from, qsizetype to) {
        from_ = from;
        to_ = to;
        text_.reset();
    }
    // From now on holds its text itself: as the box holds it (one byte a character while
    // ASCII), the QString made only when a program asks. The box keeps its offers before
    // each edit that may change them, and replacing a selection of megabytes kept a QString
    // of it (and a copy on the way), twice the text's bytes in fresh pages, for nobody.
    void keep() {
        if (!model_) return;
        if (!text_) kept_ = BoxText(range());
        model_ = nullptr;
    }

    QStringList formats() const override { return {QStringLiteral("text/plain")}; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (mimeType != QLatin1String("text/plain")) return {};
        return made();
    }

private:
    TextRef range() const {
        const TextRef all = model_->text();
        const qsizetype to = std::clamp<qsizetype>(to_, 0, all.size());
        const qsizetype from = std::clamp<qsizetype>(from_, 0, to);
        return all.substr(from, to - from);
    }

    const QString& made() const {
        // A program may ask once per format it knows; the text is made once.
        if (!text_) {
            text_ = ToQString(ForClipboard(model_ ? range() : kept_.view()));
            kept_ = BoxText();
        }
        return *text_;
    }

    const EditBoxModel* model_;
    qsizetype from_, to_;
    mutable BoxText kept_;
    mutable std::optional<QString> text_;
};

bool BoxClipboard::hasText() const {
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    return clip && clip->hasText();
}

void BoxClipboard::readText(const std::function<void(std::u16string_view)>& take) {
    const QString s = QGuiApplication::clipboard()->text();
    take(Units(s));
}

void BoxClipboard::offerText(const EditBoxModel& model, Offset from, Offset to) {
    auto* offer = new OfferedText(model, from, to);
    clipboardOffer_ = offer;
    QGuiApplication::clipboard()->setMimeData(offer);
}

bool BoxClipboard::hasPrimary() const { return QGuiApplication::clipboard()->supportsSelection(); }

std::u16string BoxClipboard::primaryText() const {
    return std::u16string(Units(QGuiApplication::clipboard()->text(QClipboard::Selection)));
}

void BoxClipboard::offerPrimary(const EditBoxModel& model, Offset from, Offset to) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) return;
    if (selectionOffer_ && selectionOffer_->isLive() && clipboard->ownsSelection()) {
        selectionOffer_->setRange(from, to);
        return;
    }
    auto* offer = new OfferedText(model, from, to);
    selectionOffer_ = offer;
    clipboard->setMimeData(offer, QClipboard::Selection);
}

void BoxClipboard::keepOffers() {
    if (selectionOffer_) selectionOffer_->keep();
    if (clipboardOffer_) clipboardOffer_->keep();
}

}  // namespace marvek
