// How the window's edit boxes wrap: the listing's box by a rule that knows listings, the others
// by the plain rule. Both find the same lines; the listing's finds them quicker in a listing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "editing/wrap_rule.h"
#include "links/boxes.h"

namespace marvek {

// A listing (pairs of hex digits, each with its space) wraps as any text does, found quicker:
// where its characters are all as wide its lines are all as long, so they are counted, not
// walked; else a line is walked a piece ("4A ") at a time. Any other text is walked as the plain
// rule walks it.
class ListingWrapRule : public WrapRule {
public:
    explicit ListingWrapRule(std::shared_ptr<const CharWidths> widths = nullptr, double wrapWidth = 0);

    std::shared_ptr<const WrapRule> measured(std::shared_ptr<const CharWidths> widths,
                                             double wrapWidth) const override;
    Break breakAfter(const BoxText& text, Offset start) const override;
    Offset period(const BoxText& text) const override;

private:
    // Widths in whole 64ths, as the plain rule's walk in integers takes them: hex digits as
    // measured, any other byte wider than a line; and the space's. Only with piecesWrap_.
    bool piecesWrap_ = false;
    std::int64_t pieceSpace_ = 0;
    std::array<std::int64_t, 256> pieceWidths_{};
};

// The rule the window gives the box.
std::shared_ptr<const WrapRule> WrapRuleOf(Box box);

}  // namespace marvek
