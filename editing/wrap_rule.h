// WrapRule: where an edit box's lines end, by the widths it is measured with and its wrap width.
#pragma once

#include <cstdint>
#include <memory>

#include "editing/box_text.h"
#include "editing/char_widths.h"
#include "editing/utf16.h"

namespace marvek {

// The plain rule wraps any text: at every line break ("\r\n", or a lone "\r" or "\n") and where a
// line would grow wider than the wrap width, after the last space or ideograph or, in a run
// without one, before the character that does not fit. Spaces hang past the edge.
//
// A box's owner may give it a rule that knows more of what the box holds and finds the same
// lines quicker. A rule is immutable, so copies of a box share it; measured() makes the rule
// anew for other widths.
class WrapRule {
public:
    struct Break {
        Offset next;  // the next line's start
        bool more;    // whether there is a next line at all
    };
    // No line holds more code units than this, whatever their width.
    static constexpr Offset kMaxLineUnits = 4096;

    // Without widths every character is one unit wide.
    explicit WrapRule(std::shared_ptr<const CharWidths> widths = nullptr, double wrapWidth = 0);
    virtual ~WrapRule();

    // The same rule for other widths or another wrap width.
    virtual std::shared_ptr<const WrapRule> measured(std::shared_ptr<const CharWidths> widths,
                                                     double wrapWidth) const;
    // Where the line of `text` starting at `start` ends.
    virtual Break breakAfter(const BoxText& text, Offset start) const;
    // When every line of `text` but the last is as long and none ends in a line break, which
    // the rule sees without walking them all: that length. Else 0, and the lines are walked.
    virtual Offset period(const BoxText& text) const;

    const std::shared_ptr<const CharWidths>& widths() const { return widths_; }
    double wrapWidth() const { return wrapWidth_; }
    // Printable ASCII's widths as the walk takes them: in units, and in whole 64ths where the
    // walk sums them as integers (null where it does not).
    const float* asciiWidths() const;
    const std::int32_t* asciiFixed() const;
    // The wrap width in whole 64ths, for the walk in integers.
    std::int64_t wrapFixed() const { return wrapFixed_; }

private:
    std::shared_ptr<const CharWidths> widths_;
    double wrapWidth_;
    std::int64_t wrapFixed_;
};

// The plain rule, without widths or a wrap width.
std::shared_ptr<const WrapRule> PlainWrapRule();

}  // namespace marvek
