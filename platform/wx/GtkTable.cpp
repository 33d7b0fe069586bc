// Settings of the native table behind the connection list that the toolkit does not offer, and
// its selection and cursor in runs of rows.
#include "platform/wx/Toolkit.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

namespace
{
// Hands out the GTK widget that the wx control wraps, because the settings in this file are made
// on that widget directly.
GtkWidget* TreeViewOf(wxDataViewCtrl* pView)
{
    return pView->GtkGetTreeView();
}
} // namespace

void AfxTableSetGridLines(wxDataViewCtrl* pView, bool bGrid)
{
    if (GtkWidget* pTree = TreeViewOf(pView))
        gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(pTree), bGrid ? GTK_TREE_VIEW_GRID_LINES_BOTH
                                                                 : GTK_TREE_VIEW_GRID_LINES_NONE);
}

// In fixed height mode GTK takes one row's height for all of them instead of measuring each, so it
// suits a table whose rows are equally high and whose columns have fixed sizing.
void AfxTableSetFixedHeightMode(wxDataViewCtrl* pView, bool bFixed)
{
    if (GtkWidget* pTree = TreeViewOf(pView))
        gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(pTree), bFixed ? TRUE : FALSE);
}

// Gives the thickness of the frame drawn around the scrolled table, or 0 when the outer widget is
// no scrolled window or has no shadow. The left edge stands for the whole frame.
int AfxTableFrameWidth(wxDataViewCtrl* pView)
{
    GtkWidget* pScrolled = pView->m_widget;
    if (pScrolled == nullptr || !GTK_IS_SCROLLED_WINDOW(pScrolled) ||
        gtk_scrolled_window_get_shadow_type(GTK_SCROLLED_WINDOW(pScrolled)) == GTK_SHADOW_NONE)
        return 0;
    GtkStyleContext* pStyle = gtk_widget_get_style_context(pScrolled);
    GtkBorder border{};
    gtk_style_context_get_border(pStyle, gtk_style_context_get_state(pStyle), &border);
    return border.left;
}

void AfxTableSetHeadersClickable(wxDataViewCtrl* pView)
{
    if (GtkWidget* pTree = TreeViewOf(pView))
        gtk_tree_view_set_headers_clickable(GTK_TREE_VIEW(pTree), TRUE);
}

int AfxTableColumnWidth(wxDataViewCtrl* pView, unsigned int nCol)
{
    // The width set, not the one drawn: the table stretches its last column over the rest.
    GtkTreeView* pTree = GTK_TREE_VIEW(TreeViewOf(pView));
    // GTK returns null for a column number past the end, which becomes a width of 0 below.
    GtkTreeViewColumn* pColumn = gtk_tree_view_get_column(pTree, static_cast<gint>(nCol));
    return pColumn != nullptr ? gtk_tree_view_column_get_fixed_width(pColumn) : 0;
}

// Collects the selected rows and folds neighbours into inclusive runs: rows 3, 4, 5 and 9 become
// (3,5) and (9,9). Without a tree or a selection the result is empty.
ListRowStore::Runs AfxTableSelectedRuns(wxDataViewCtrl* pView)
{
    std::vector<int> rows;
    ListRowStore::Runs runs;
    GtkWidget* pTree = TreeViewOf(pView);
    if (pTree == nullptr)
        return runs;
    gtk_tree_selection_selected_foreach(
        gtk_tree_view_get_selection(GTK_TREE_VIEW(pTree)),
        [](GtkTreeModel*, GtkTreePath* pPath, GtkTreeIter*, gpointer pData)
        {
            // A path of depth 1 is a top-level row, and its first index is the row number; deeper
            // paths are passed over.
            if (gtk_tree_path_get_depth(pPath) == 1)
                static_cast<std::vector<int>*>(pData)->push_back(
                    gtk_tree_path_get_indices(pPath)[0]);
        },
        &rows);
    // The loop below compares a row with the last run alone, so neighbours merge only if the rows
    // come in ascending order.
    std::sort(rows.begin(), rows.end());
    for (const int nRow : rows)
    {
        if (!runs.empty() && runs.back().second == nRow - 1)
            runs.back().second = nRow;
        else
            runs.emplace_back(nRow, nRow);
    }
    return runs;
}

// Adds the runs to whatever is selected already; nothing is cleared first. Both ends of a run are
// included, so (4,4) selects one row.
void AfxTableSelectRuns(wxDataViewCtrl* pView, const ListRowStore::Runs& runs)
{
    GtkWidget* pTree = TreeViewOf(pView);
    if (pTree == nullptr)
        return;
    GtkTreeSelection* pSelection = gtk_tree_view_get_selection(GTK_TREE_VIEW(pTree));
    for (const auto& [nFirst, nLast] : runs)
    {
        // The -1 ends the variable argument list. The path belongs to this function and is freed
        // after use.
        GtkTreePath* pFirst = gtk_tree_path_new_from_indices(nFirst, -1);
        GtkTreePath* pLast = gtk_tree_path_new_from_indices(nLast, -1);
        gtk_tree_selection_select_range(pSelection, pFirst, pLast);
        gtk_tree_path_free(pLast);
        gtk_tree_path_free(pFirst);
    }
}

void AfxTableSetCursor(wxDataViewCtrl* pView, int nRow)
{
    GtkWidget* pTree = TreeViewOf(pView);
    if (pTree == nullptr)
        return;
    // Setting the cursor selects its row; refusing every change of selection meanwhile keeps the
    // rows selected as they are. The toolkit's own selection function is put back as it was.
    GtkTreeSelection* pSelection = gtk_tree_view_get_selection(GTK_TREE_VIEW(pTree));
    const GtkTreeSelectionFunc pfnPrevious = gtk_tree_selection_get_select_function(pSelection);
    const gpointer pPreviousData = gtk_tree_selection_get_user_data(pSelection);
    // GTK asks this function before it changes a row's selection, and FALSE refuses the change. It
    // must be in place before the cursor moves.
    gtk_tree_selection_set_select_function(
        pSelection,
        [](GtkTreeSelection*, GtkTreeModel*, GtkTreePath*, gboolean, gpointer) { return FALSE; },
        nullptr, nullptr);
    GtkTreePath* pPath = gtk_tree_path_new_from_indices(nRow, -1);
    // No column takes the focus and no cell starts editing; just the row's cursor moves.
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(pTree), pPath, nullptr, FALSE);
    gtk_tree_path_free(pPath);
    gtk_tree_selection_set_select_function(pSelection, pfnPrevious, pPreviousData, nullptr);
}
