// Assistive technology's view of a list window's list box (ListLineView):
// a list whose children are its lines, each an item named with the line's
// text (its columns separated by blanks instead of the tab stops), selected
// and focused as the line is.
//
// The items are read through the view's model alone, row by row when asked,
// so a long list costs nothing until a screen reader walks it; how the model
// gets its lines is no concern of this layer.
#pragma once

class QAbstractItemView;
class QString;

// Registers the interface factory for list boxes; safe to call more than
// once. Must run before a list box's first interface is asked for.
void installAccessibleLines();

// The name a screen reader reads for a line of `text`.
QString accessibleLineName(const QString& text);

// Tells assistive technology that the current line of `view` changed.
void notifyAccessibleCurrentLine(QAbstractItemView* view, int row);
