#pragma once

#include <algorithm>
#include <cstdint>

namespace orvex::toolkit {

// Colours as the controls take them: 0xAARRGGBB.
using Argb = std::uint32_t;

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Space kept free on each side: a control's padding inside its parent, a container's inset.
struct Insets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Insets&, const Insets&) = default;
};

// A rectangle whose right and bottom edges lie just outside it, as window systems count.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static Rect At(Point topLeft, Size size) {
        return {topLeft.x, topLeft.y, topLeft.x + size.width, topLeft.y + size.height};
    }
    [[nodiscard]] int Width() const { return right - left; }
    [[nodiscard]] int Height() const { return bottom - top; }
    [[nodiscard]] Point TopLeft() const { return {left, top}; }
    [[nodiscard]] Size GetSize() const { return {Width(), Height()}; }
    [[nodiscard]] Rect Deflated(const Insets& insets) const {
        return {left + insets.left, top + insets.top, right - insets.right, bottom - insets.bottom};
    }
    [[nodiscard]] Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Whether a non-empty inner rectangle shares no point with outer (an empty one is never outside).
[[nodiscard]] inline bool LiesWhollyOutside(const Rect& inner, const Rect& outer) {
    return inner.Width() > 0 && inner.Height() > 0 &&
           (inner.bottom <= outer.top || inner.top >= outer.bottom || inner.right <= outer.left ||
            inner.left >= outer.right);
}

// rect moved the least distance that puts it inside area; a rect larger than area keeps its
// top-left corner inside (a window's title bar stays within reach).
[[nodiscard]] inline Rect KeptInside(const Rect& rect, const Rect& area) {
    const int left = std::clamp(rect.left, area.left, std::max(area.left, area.right - rect.Width()));
    const int top = std::clamp(rect.top, area.top, std::max(area.top, area.bottom - rect.Height()));
    return Rect::At({left, top}, rect.GetSize());
}

}  // namespace orvex::toolkit
