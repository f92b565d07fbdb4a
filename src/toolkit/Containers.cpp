/*
 * Lays out and manages container children: insertion and removal, scrolling, tab pages and list
 * rows. Arrange is the single layout path: it asks the virtual PlaceChildren for one rectangle per
 * child (Stack for vertical, horizontal and list containers, or the whole content for plain
 * containers and tab layouts). It derives the scroll range from how far those rectangles overflow,
 * then arranges each child shifted by the scroll offset. ScrollToEnd and ScrollIntoView depend on
 * the range and rectangles from that pass, so they bring layout up to date first.
 */
#include "toolkit/Containers.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/Trace.h"
#include "toolkit/ResourceManager.h"

namespace orvex::toolkit {
namespace {

enum class Axis { Vertical, Horizontal };

// A child's sizes and padding seen along the stacking direction (main) and across it (cross).
struct AxisView {
    int fixedMain;
    int fixedCross;
    int before;
    int after;
    int crossBefore;
    int crossAfter;
};

// Maps padding onto the axis: for a vertical stack, "before" is the top padding and the cross
// sides are left and right.
AxisView ViewAlong(const Control& child, Axis axis) {
    const Size fixed = child.LayoutSize();
    const Insets& padding = child.Padding();
    if (axis == Axis::Vertical) {
        return {fixed.height, fixed.width, padding.top, padding.bottom, padding.left, padding.right};
    }
    return {fixed.width, fixed.height, padding.left, padding.right, padding.top, padding.bottom};
}

// Returns one rectangle per child, in child order. A hidden child gets an empty rectangle, so
// indexes stay aligned with Children().
std::vector<Rect> Stack(const std::vector<std::unique_ptr<Control>>& children, const Rect& content, Axis axis) {
    const bool vertical = axis == Axis::Vertical;
    const int mainStart = vertical ? content.top : content.left;
    const int mainLength = vertical ? content.Height() : content.Width();
    const int crossStart = vertical ? content.left : content.top;
    const int crossLength = vertical ? content.Width() : content.Height();

    int used = 0;
    int flexible = 0;
    // First pass: fixed lengths plus padding are counted as used. Every visible child whose fixed
    // main length is 0 or less counts as flexible.
    for (const std::unique_ptr<Control>& child : children) {
        if (child->IsVisible()) {
            const AxisView view = ViewAlong(*child, axis);
            used += view.before + view.after + view.fixedMain;
            flexible += view.fixedMain > 0 ? 0 : 1;
        }
    }
    // When fixed children overflow, free is 0 and flexible children get length 0. Their rectangles
    // run past content, and Arrange turns the overflow into scroll range. Example: length 100,
    // used 9, three flexible children gives share 30 and remainder 1.
    const int free = std::max(0, mainLength - used);
    const int share = flexible > 0 ? free / flexible : 0;
    const int remainder = flexible > 0 ? free % flexible : 0;

    std::vector<Rect> rects;
    rects.reserve(children.size());
    int cursor = mainStart;
    for (const std::unique_ptr<Control>& child : children) {
        if (!child->IsVisible()) {
            rects.emplace_back();
            continue;
        }
        const AxisView view = ViewAlong(*child, axis);
        int length = view.fixedMain;
        if (length <= 0) {
            // Continuing the example, the flexible children get 30, 30 and 31, so together they
            // fill the content exactly.
            length = share + (--flexible == 0 ? remainder : 0);  // the last flexible child takes the rest
        }
        // A child without a fixed cross size spans the full breadth minus its cross padding, never
        // less than 0.
        const int breadth = view.fixedCross > 0 ? view.fixedCross
                                                : std::max(0, crossLength - view.crossBefore - view.crossAfter);
        cursor += view.before;
        const int cross = crossStart + view.crossBefore;
        rects.push_back(vertical ? Rect{cross, cursor, cross + breadth, cursor + length}
                                 : Rect{cursor, cross, cursor + length, cross + breadth});
        cursor += length + view.after;
    }
    return rects;
}

}  // namespace

// Out-of-range indexes give null rather than failing.
Control* Container::ChildAt(int index) const {
    return index >= 0 && index < ChildCount() ? Children()[static_cast<std::size_t>(index)].get() : nullptr;
}

int Container::IndexOf(const Control& child) const {
    const auto& children = Children();
    const auto found = std::find_if(children.begin(), children.end(),
                                    [&child](const std::unique_ptr<Control>& candidate) { return candidate.get() == &child; });
    // Matching is by pointer identity, so only this exact object is found, not an equal one.
    return found == children.end() ? -1 : static_cast<int>(found - children.begin());
}

Control& Container::Add(std::unique_ptr<Control> child) { return AdoptChild(Children().size(), std::move(child)); }

Control& Container::Insert(int index, std::unique_ptr<Control> child) {
    // Out-of-range indexes are clamped: -5 inserts first, and anything past the end appends.
    const auto position = static_cast<std::size_t>(std::clamp(index, 0, ChildCount()));
    return AdoptChild(position, std::move(child));
}

void Container::RemoveAt(int index) {
    if (index >= 0 && index < ChildCount()) {
        // ReleaseChild hands back ownership, and discarding it here destroys the child and its
        // subtree.
        ReleaseChild(static_cast<std::size_t>(index));
    }
}

void Container::RemoveAll() {
    while (!Children().empty()) {
        // Removes from the back, so each removal erases the last element and the host is told
        // before each child leaves.
        ReleaseChild(Children().size() - 1);
    }
}

void Container::SetInset(const Insets& inset) {
    if (inset_ != inset) {
        inset_ = inset;
        InvalidateLayout();
    }
}

void Container::SetFitsContentHeight(bool fits) {
    if (fitsContentHeight_ != fits) {
        fitsContentHeight_ = fits;
        InvalidateLayout();
    }
}

Size Container::LayoutSize() const {
    Size size = Control::LayoutSize();
    if (fitsContentHeight_) {
        // Replaces any fixed height while the width stays fixed. Children without a fixed height
        // contribute only their padding, because their LayoutSize height is 0.
        size.height = inset_.top + ChildrenHeight() + inset_.bottom;
    }
    return size;
}

int Container::ChildrenHeight() const {
    int tallest = 0;
    for (const std::unique_ptr<Control>& child : Children()) {
        // ShowsChild limits a tab layout to its selected page.
        if (child->IsVisible() && ShowsChild(*child)) {
            tallest = std::max(tallest, child->Padding().top + child->LayoutSize().height + child->Padding().bottom);
        }
    }
    return tallest;
}

void Container::SetScrollPosition(int position) {
    // maxScroll_ comes from the last Arrange, so before any layout pass every position clamps to
    // 0.
    position = std::clamp(position, 0, maxScroll_);
    if (scroll_ != position) {
        scroll_ = position;
        // Reports the change to the front end and relayouts so the children move; no notification
        // is raised.
        Changed(ControlChange::State);
        InvalidateLayout();
    }
}

void Container::ScrollToEnd() {
    if (Host() != nullptr) {
        // Without this, maxScroll_ could be stale from an earlier pass and the scroll would stop
        // short of the end.
        Host()->EnsureLayout();  // the layout pass updates maxScroll_
    }
    SetScrollPosition(maxScroll_);
}

void Container::ScrollIntoView(const Control& descendant) {
    // The descendant's rectangle already includes the current scroll offset. Example: content top
    // 10 and shown top 4 scroll back by 6. When the descendant overflows both edges, aligning its
    // top wins.
    const Rect content = GetRect().Deflated(inset_);
    const Rect shown = descendant.GetRect();
    if (shown.top < content.top) {
        SetScrollPosition(scroll_ - (content.top - shown.top));
    } else if (shown.bottom > content.bottom) {
        SetScrollPosition(scroll_ + (shown.bottom - content.bottom));
    }
}

void Container::Arrange(const Rect& area) {
    // Stores the container's own rectangle before placing children inside its inset.
    Control::Arrange(area);
    const Rect content = area.Deflated(inset_);
    const std::vector<Rect> rects = PlaceChildren(content);
    const auto& children = Children();
    int contentBottom = content.top;
    for (std::size_t at = 0; at < children.size(); ++at) {
        const Control& child = *children[at];
        if (child.IsVisible() && ShowsChild(child)) {
            // Only children that are shown count toward the content's extent, measured before
            // scrolling and including bottom padding.
            contentBottom = std::max(contentBottom, rects[at].bottom + child.Padding().bottom);
        }
    }
    // Example: content bottom 200 and children reaching 260 give a range of 60.
    maxScroll_ = std::max(0, contentBottom - content.bottom);
    // Re-clamps the stored offset in case the content shrank since the last pass.
    scroll_ = std::clamp(scroll_, 0, maxScroll_);
    for (std::size_t at = 0; at < children.size(); ++at) {
        Control& child = *children[at];
        // Hidden or unshown children get an empty rectangle, which is why GetRect is empty for
        // them.
        child.Arrange(child.IsVisible() && ShowsChild(child) ? rects[at].Offset(0, -scroll_) : Rect{});
    }
}

std::vector<Rect> Container::PlaceChildren(const Rect& content) const {
    std::vector<Rect> rects;
    for (const std::unique_ptr<Control>& child : Children()) {
        // Each child covers the content minus its padding; a fixed width or height trims from the
        // top-left corner.
        Rect rect = content.Deflated(child->Padding());
        const Size fixed = child->LayoutSize();
        if (fixed.width > 0) {
            rect.right = rect.left + fixed.width;
        }
        if (fixed.height > 0) {
            rect.bottom = rect.top + fixed.height;
        }
        rects.push_back(rect);
    }
    return rects;
}

std::vector<Rect> VerticalLayout::PlaceChildren(const Rect& content) const {
    return Stack(Children(), content, Axis::Vertical);
}

int VerticalLayout::ChildrenHeight() const {
    int height = 0;
    for (const std::unique_ptr<Control>& child : Children()) {
        if (child->IsVisible()) {
            // Unlike the base version, heights add up because the children stack vertically.
            height += child->Padding().top + child->LayoutSize().height + child->Padding().bottom;
        }
    }
    return height;
}

std::vector<Rect> HorizontalLayout::PlaceChildren(const Rect& content) const {
    return Stack(Children(), content, Axis::Horizontal);
}

bool TabLayout::SelectItem(int index) {
    // -1 is allowed and shows no page.
    if (index < -1 || index >= ChildCount()) {
        return false;
    }
    if (selected_ != index) {
        selected_ = index;
        Changed(ControlChange::State);
        InvalidateLayout();
    }
    return true;
}

bool TabLayout::ShowsChild(const Control& child) const { return IndexOf(child) == selected_; }

// Null both for an out-of-range index and for a child that is not a ListRow.
ListRow* List::Row(int index) const { return dynamic_cast<ListRow*>(ChildAt(index)); }

ListRow& List::AddTextRow(std::string text, int height) {
    auto row = std::make_unique<ListRow>();
    row->SetText(std::move(text));
    return AppendRow(std::move(row), height);
}

ListRow* List::AddTemplateRow(std::string_view templateFile, int height) {
    // The row template is loaded through the window's resources, so a list not yet in a window
    // cannot load one.
    if (Host() == nullptr) {
        platform::Trace("list \"" + Name() + "\": no window to load the row template " + std::string(templateFile));
        return nullptr;
    }
    std::string error;
    std::unique_ptr<ListRow> row = Host()->Resources().LoadRowTemplate(templateFile, error);
    if (!row) {
        platform::Trace("list \"" + Name() + "\": " + error);
        return nullptr;
    }
    return &AppendRow(std::move(row), height);
}

ListRow& List::AppendRow(std::unique_ptr<ListRow> row, int height) {
    // The height is set before Add, so the row enters the tree already sized and there is no extra
    // relayout.
    row->SetFixedHeight(height);
    // The cast is sound because Add returns the very row that was moved in.
    auto& added = static_cast<ListRow&>(Add(std::move(row)));
    Changed(ControlChange::State);
    return added;
}

void List::RemoveRow(int index) {
    if (index < 0 || index >= RowCount()) {
        return;
    }
    // Keeps the selection on the same row: rows after the removed one shift up. Example: selected
    // 5, removing 2 leaves 4 selected. No "itemselect" is raised.
    if (index == selected_) {
        selected_ = -1;
    } else if (index < selected_) {
        --selected_;
    }
    RemoveAt(index);
    Changed(ControlChange::State);
}

void List::RemoveAllRows() {
    selected_ = -1;
    RemoveAll();
    Changed(ControlChange::State);
}

bool List::SelectItem(int index, NotifyMode mode) {
    // Runs before index validation; an invalid index or -1 finds no row, so nothing scrolls.
    EnsureVisible(index);
    return ChangeItemSelection(selected_, index, RowCount(), mode);
}

void List::EnsureVisible(int index) {
    if (const ListRow* row = Row(index)) {
        ScrollIntoView(*row);
    }
}

int List::RowAfterKey(ListKey key) const {
    const int last = RowCount() - 1;
    if (last < 0) {
        return -1;
    }
    switch (key) {
    case ListKey::Up:
        // With no selection (-1), Up and Down both clamp to row 0. PageDown with 5 rows per page
        // gives row 4.
        return std::clamp(selected_ - 1, 0, last);
    case ListKey::Down:
        return std::clamp(selected_ + 1, 0, last);
    case ListKey::PageUp:
        return std::clamp(selected_ - RowsPerPage(), 0, last);
    case ListKey::PageDown:
        return std::clamp(selected_ + RowsPerPage(), 0, last);
    case ListKey::Home:
        return 0;
    case ListKey::End:
        return last;
    }
    // Reached only by a key value outside the enumerators; it leaves the selection where it is.
    return selected_;
}

// Rows are as tall as the first one (the program gives a list's rows one height).
int List::RowsPerPage() const {
    // RowAfterKey calls this only when there is at least one row. GetRect brings layout up to date
    // first.
    const int rowHeight = Row(0)->GetRect().Height();
    // Example: content height 95 and row height 20 give 4. An unlaid-out row of height 0 gives 1.
    return rowHeight > 0 ? std::max(1, GetRect().Deflated(Inset()).Height() / rowHeight) : 1;
}

std::vector<Rect> List::PlaceChildren(const Rect& content) const { return Stack(Children(), content, Axis::Vertical); }

}  // namespace orvex::toolkit
