#pragma once

// Containers and their layout. The layout pass is deliberately simple and deterministic, like
// a box layout: a vertical layout stacks its visible children top to bottom, a horizontal one
// left to right; a child with a fixed size along the stacking direction gets it, the children
// without one share what is left equally; across the direction a child takes its fixed size or
// the full breadth. Each child keeps its padding free around it, each container its inset. A
// plain Container and a TabLayout lay every child over the whole area (a tab layout shows only
// its selected child). Content taller than a container scrolls vertically. A container may fit
// its height to its content instead (SetFitsContentHeight).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Control.h"

namespace orvex::toolkit {

class Container : public Control {
public:
    Container() : Container(ControlKind::Container) {}

    [[nodiscard]] int ChildCount() const { return static_cast<int>(Children().size()); }
    [[nodiscard]] Control* ChildAt(int index) const;
    // The position of child among the children, -1 when it is none of them.
    [[nodiscard]] int IndexOf(const Control& child) const;
    Control& Add(std::unique_ptr<Control> child);
    Control& Insert(int index, std::unique_ptr<Control> child);
    void RemoveAt(int index);
    void RemoveAll();

    [[nodiscard]] const Insets& Inset() const { return inset_; }
    void SetInset(const Insets& inset);

    // A container that fits its content is as tall as its visible children with their padding
    // and its inset (children of no fixed height count as none), whatever its fixed height: a
    // section whose rows come and go leaves no gap.
    [[nodiscard]] bool FitsContentHeight() const { return fitsContentHeight_; }
    void SetFitsContentHeight(bool fits);
    [[nodiscard]] Size LayoutSize() const override;

    // The vertical scroll offset of the content, 0 at the top, and its largest value (the
    // content's overflow) as of the last layout pass.
    [[nodiscard]] int ScrollPosition() const { return scroll_; }
    [[nodiscard]] int ScrollRange() const { return maxScroll_; }
    void ScrollToEnd();
    // Scrolls just enough for descendant to be inside the container.
    void ScrollIntoView(const Control& descendant);

    void Arrange(const Rect& area) override;

protected:
    explicit Container(ControlKind kind) : Control(kind) {}

    // The rectangle of each child inside content, before scrolling (any for a hidden child).
    [[nodiscard]] virtual std::vector<Rect> PlaceChildren(const Rect& content) const;
    // The height the visible children take inside the inset: the tallest of them, with padding.
    [[nodiscard]] virtual int ChildrenHeight() const;
    void SetScrollPosition(int position);

private:
    friend class UserInput;

    Insets inset_;
    bool fitsContentHeight_ = false;
    int scroll_ = 0;
    int maxScroll_ = 0;
};

class VerticalLayout : public Container {
public:
    VerticalLayout() : Container(ControlKind::VerticalLayout) {}

protected:
    [[nodiscard]] std::vector<Rect> PlaceChildren(const Rect& content) const override;
    // The sum of the visible children's heights with their padding.
    [[nodiscard]] int ChildrenHeight() const override;
};

class HorizontalLayout : public Container {
public:
    HorizontalLayout() : HorizontalLayout(ControlKind::HorizontalLayout) {}

protected:
    explicit HorizontalLayout(ControlKind kind) : Container(kind) {}
    [[nodiscard]] std::vector<Rect> PlaceChildren(const Rect& content) const override;
};

// Pages of which one (or none) is shown.
class TabLayout : public Container {
public:
    TabLayout() : Container(ControlKind::TabLayout) {}

    [[nodiscard]] int SelectedIndex() const { return selected_; }
    // Shows page index, or no page for -1; false for an index that is no page.
    bool SelectItem(int index);
    [[nodiscard]] bool ShowsChild(const Control& child) const override;

private:
    int selected_ = 0;
};

// One row of a list: a text row (its own text, no children) or a row built from a template,
// whose sub-controls are laid out left to right and found with FindControl.
class ListRow : public HorizontalLayout {
public:
    ListRow() : HorizontalLayout(ControlKind::ListRow) {}
};

// The keys that move a list's selection.
enum class ListKey { Up, Down, PageUp, PageDown, Home, End };

// Rows stacked top to bottom, at most one selected (-1: none), which is kept in sight. Rows are
// added and removed only through the row operations; removing the selected row leaves no row
// selected.
class List : public Container {
public:
    List() : Container(ControlKind::List) {}
    [[nodiscard]] bool IsFocusable() const override { return true; }

    [[nodiscard]] int RowCount() const { return ChildCount(); }
    [[nodiscard]] ListRow* Row(int index) const;
    ListRow& AddTextRow(std::string text, int height);
    // Appends a row built from a template skin file (root element <ListRow>, see SkinParser.h)
    // of the window's resource folder; null, with a trace, when the file cannot be used or the
    // list belongs to no window.
    ListRow* AddTemplateRow(std::string_view templateFile, int height);
    void RemoveRow(int index);
    void RemoveAllRows();

    [[nodiscard]] int SelectedIndex() const { return selected_; }
    // Selects row index (-1: none) and scrolls it into sight; false for an index that is no row.
    // With NotifyMode::Raise an actual change raises "itemselect" (wParam the new row, lParam the
    // old one).
    bool SelectItem(int index, NotifyMode mode = NotifyMode::Silent);
    void EnsureVisible(int index);
    // The row that key leads to from the selection (from before the first row when none is
    // selected), held within the rows: one row up or down, a page of as many rows as the list
    // shows whole, the first or the last row; -1 for a list without rows.
    [[nodiscard]] int RowAfterKey(ListKey key) const;

protected:
    [[nodiscard]] std::vector<Rect> PlaceChildren(const Rect& content) const override;

private:
    using Container::Add;
    using Container::Insert;
    using Container::RemoveAll;
    using Container::RemoveAt;

    ListRow& AppendRow(std::unique_ptr<ListRow> row, int height);
    [[nodiscard]] int RowsPerPage() const;

    int selected_ = -1;
};

}  // namespace orvex::toolkit
