// The clipboard and X's primary selection as an edit box reads and offers them.
#pragma once

#include <QPointer>

#include "editing/edit_controller.h"

namespace marvek {

class OfferedText;

// Offers are made lazily: selecting or copying megabytes costs no copy until someone pastes.
class BoxClipboard : public ClipboardAccess {
public:
    bool hasText() const override;
    void readText(const std::function<void(std::u16string_view)>& take) override;
    void offerText(const EditBoxModel& model, Offset from, Offset to) override;
    bool hasPrimary() const override;
    std::u16string primaryText() const override;
    // While the box still owns PRIMARY its offer follows the selection, so that dragging or
    // Shift+Down over megabytes does no more than move a range.
    void offerPrimary(const EditBoxModel& model, Offset from, Offset to) override;
    // The clipboard deletes an offer once it no longer holds it, which ends the need.
    void keepOffers() override;

private:
    QPointer<OfferedText> selectionOffer_;
    QPointer<OfferedText> clipboardOffer_;
};

}  // namespace marvek
