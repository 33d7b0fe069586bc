// The native file chooser, with the question before a file is replaced asked over it.
#include "platform/Text.h"
#include "platform/wx/Toolkit.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Null covers both a missing window and a widget that is not a top-level GtkWindow. GTK takes a
// null parent, so callers can pass the result straight on.
GtkWindow* GtkWindowOf(wxWindow* pWindow)
{
    return pWindow != nullptr && GTK_IS_WINDOW(pWindow->m_widget) ? GTK_WINDOW(pWindow->m_widget)
                                                                  : nullptr;
}

// The chooser matches patterns with case; file names on the editor's home platform do not.
std::string CaseBlindGlob(const std::wstring& strPattern)
{
    // As a glob, "*.*" would demand a dot and hide names such as Makefile, so it becomes a plain
    // "*".
    if (strPattern == L"*.*")
        return "*";
    std::string glob;
    for (const wchar_t c : strPattern)
    {
        // Only ASCII letters turn into a two-case set: "*.Txt" becomes "*.[tT][xX][tT]".
        // Everything else, wildcards and accented letters included, is copied through and still
        // matches by case.
        if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'))
        {
            // Setting bit 0x20 lowers an ASCII letter and leaves a lower-case one alone: 'T' is
            // 0x54 and becomes 0x74. This holds for letters only, hence the range test above.
            const auto lower = static_cast<char>(c | 0x20);
            glob += '[';
            glob += lower;
            glob += static_cast<char>(lower - ('a' - 'A'));
            glob += ']';
        }
        else
        {
            glob += AfxWideToUtf8(std::wstring_view(&c, 1));
        }
    }
    return glob;
}

// Asked over the chooser, which stays open when the user declines.
bool ConfirmReplace(GtkWindow* pChooser, const std::wstring& strPath)
{
    const std::string strName = AfxWideToFileName(strPath);
    gchar* pszBase = g_path_get_basename(strName.c_str());
    // File names need not be UTF-8, but the message must be. The converted name may hold
    // substitute characters, so it is for showing only.
    gchar* pszShown = g_filename_display_name(pszBase);
    GtkWidget* pDialog = gtk_message_dialog_new(
        pChooser, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s already exists.\nDo you want to replace it?",
        pszShown);
    g_free(pszShown);
    g_free(pszBase);
    gtk_window_set_title(GTK_WINDOW(pDialog), "Confirm Save As");
    gtk_dialog_add_button(GTK_DIALOG(pDialog), "_No", GTK_RESPONSE_NO);
    gtk_dialog_add_button(GTK_DIALOG(pDialog), "_Yes", GTK_RESPONSE_YES);
    // Replacing needs a deliberate choice.
    gtk_dialog_set_default_response(GTK_DIALOG(pDialog), GTK_RESPONSE_NO);
    // Escape or closing the window gives neither button's response, and so counts as No.
    const bool bReplace = gtk_dialog_run(GTK_DIALOG(pDialog)) == GTK_RESPONSE_YES;
    gtk_widget_destroy(pDialog);
    return bReplace;
}
} // namespace

// Runs the chooser modally. The chosen path and filter index are stored in choice only when IDOK
// is returned.
int AfxRunNativeFileDialog(CWnd* pParentWnd, NativeFileChoice& choice)
{
    wxWindow* pParent = pParentWnd != nullptr && pParentWnd->m_hWnd != nullptr
                            ? pParentWnd->m_hWnd->pWindow
                            : CDialogWindow::Active();
    GtkWidget* pDialog = gtk_file_chooser_dialog_new(
        choice.bOpen ? "Open" : "Save As", GtkWindowOf(pParent),
        choice.bOpen ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
        GTK_RESPONSE_CANCEL, choice.bOpen ? "_Open" : "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* pChooser = GTK_FILE_CHOOSER(pDialog);
    gtk_window_set_modal(GTK_WINDOW(pDialog), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(pDialog), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(pChooser, TRUE);
    // The chooser's own question would name the file before the default extension is added.
    gtk_file_chooser_set_do_overwrite_confirmation(pChooser, FALSE);
    // Without a folder the chooser opens on recently used files; start where the program runs.
    gchar* pszFolder = g_get_current_dir();
    gtk_file_chooser_set_current_folder(pChooser, pszFolder);
    g_free(pszFolder);
    if (!choice.strFileName.empty())
    {
        // Opening selects an existing file by its path, in the file name encoding. Saving only
        // fills in the name field, which is UTF-8 text and may name a file that does not exist
        // yet.
        if (choice.bOpen)
            gtk_file_chooser_set_filename(pChooser, AfxWideToFileName(choice.strFileName).c_str());
        else
            gtk_file_chooser_set_current_name(pChooser, AfxWideToUtf8(choice.strFileName).c_str());
    }

    // Kept in the order of choice.filters, so that a pointer's position gives the filter's index
    // later. The pointers are borrowed.
    std::vector<GtkFileFilter*> filters;
    for (const FileFilter& filter : choice.filters)
    {
        GtkFileFilter* pFilter = gtk_file_filter_new();
        gtk_file_filter_set_name(pFilter, AfxWideToUtf8(filter.strName).c_str());
        for (const std::wstring& strPattern : filter.patterns)
            gtk_file_filter_add_pattern(pFilter, CaseBlindGlob(strPattern).c_str());
        gtk_file_chooser_add_filter(pChooser, pFilter); // the chooser owns it from here
        filters.push_back(pFilter);
    }
    if (!filters.empty())
        gtk_file_chooser_set_filter(pChooser, filters.front());

    int nResult = IDCANCEL;
    // A response does not destroy the dialog, so each continue below shows the same chooser again.
    while (gtk_dialog_run(GTK_DIALOG(pDialog)) == GTK_RESPONSE_ACCEPT)
    {
        gchar* pszChosen = gtk_file_chooser_get_filename(pChooser);
        if (pszChosen == nullptr)
            continue; // nothing the file system can open
        const std::wstring strChosen = AfxFileNameToWide(pszChosen);
        g_free(pszChosen);
        const auto itFilter =
            std::find(filters.begin(), filters.end(), gtk_file_chooser_get_filter(pChooser));
        // The index counts from 1: with the second filter active the position is 1 and the result
        // 2. Zero means the active filter is not in the list, as when no filters were given.
        const int nFilterIndex =
            itFilter == filters.end() ? 0 : static_cast<int>(itFilter - filters.begin()) + 1;
        const std::wstring strPath = choice.finalPath(strChosen, nFilterIndex);
        // The test uses the finished path, the one handed back to the caller. The question comes
        // last, so it appears only if confirmation is wanted and the file exists.
        if (choice.bConfirmOverwrite &&
            g_file_test(AfxWideToFileName(strPath).c_str(), G_FILE_TEST_EXISTS) &&
            !ConfirmReplace(GTK_WINDOW(pDialog), strPath))
            continue;
        choice.strPathName = strPath;
        choice.nFilterIndex = nFilterIndex;
        nResult = IDOK;
        break;
    }
    // Accepting and cancelling both end here. The filters go with the chooser, so their pointers
    // must not be used after this.
    gtk_widget_destroy(pDialog);
    return nResult;
}
