// The file dialog's rules that hold whatever window shows it: the filter text, the default
// extension of a save, and what the test seam is asked and hands back.
#include "platform/FileDialog.h"
#include "platform/ModalHook.h"
#include "platform/Text.h"
#include "tests/ini/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Checks the parsing of filter text, the rule that adds a default extension to a path, and
// CFileDialog itself with a hook answering in place of a window. A path the hook returns passes
// through the extension rule before GetPathName gives it out, under the filter that the answer's
// index picks, counted from 1. When opening, what exists on disk matters too.
constexpr LPCTSTR INI_FILTER = L"Ini files (*.ini)|*.ini|All files (*.*)|*.*||";

TEST(FileDialogTest, FilterTextGivesNamesAndPatternsInOrder)
{
    // Single bars part names from patterns and the double bar ends the text, so the four pieces
    // here make two filters.
    const std::vector<FileFilter> filters = AfxParseFileFilter(INI_FILTER);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].strName, L"Ini files (*.ini)");
    EXPECT_EQ(filters[0].patterns, std::vector<std::wstring>{L"*.ini"});
    EXPECT_EQ(filters[1].strName, L"All files (*.*)");
    EXPECT_FALSE(AfxFilterMatchesAll(filters[0]));
    EXPECT_TRUE(AfxFilterMatchesAll(filters[1]));

    // Semicolons part the patterns of one filter. "Bare|" has its bar but nothing after it and
    // stays as a filter without patterns; a name with no bar at all gives no filter.
    const std::vector<FileFilter> several = AfxParseFileFilter(L"Maps|*.ini;;*.map|Bare|");
    ASSERT_EQ(several.size(), 2u);
    EXPECT_EQ(several[0].patterns, (std::vector<std::wstring>{L"*.ini", L"*.map"}));
    EXPECT_TRUE(several[1].patterns.empty());
    EXPECT_TRUE(AfxParseFileFilter(L"").empty());
    EXPECT_TRUE(AfxParseFileFilter(L"Name without patterns").empty());
}

TEST(FileDialogTest, DefaultExtensionGoesOnlyOnANameWithoutOneUnderANarrowFilter)
{
    const std::vector<FileFilter> filters = AfxParseFileFilter(INI_FILTER);
    // Both point into the vector, which must stay alive and unchanged while the cases use them.
    const FileFilter* pIni = &filters[0];
    const FileFilter* pAll = &filters[1];
    struct Case
    {
        std::wstring_view path;
        std::wstring_view defExt;
        const FileFilter* pFilter;
        std::wstring_view expected;
    };
    // Only the last part of the path counts, and a dot at its start is no extension: ".world"
    // gains ".ini", while "world." keeps its closing dot and gains nothing. A null filter counts
    // as a narrow one.
    const Case cases[] = {
        {L"/maps/world", L"ini", pIni, L"/maps/world.ini"},
        {L"/maps/world.ini", L"ini", pIni, L"/maps/world.ini"},
        {L"/maps/world.INI", L"ini", pIni, L"/maps/world.INI"},
        {L"/maps/world.txt", L"ini", pIni, L"/maps/world.txt"}, // an extension of its own
        {L"/maps/my.world", L"ini", pIni, L"/maps/my.world"},
        {L"/maps/world.", L"ini", pIni, L"/maps/world."},
        {L"/maps/world", L"ini", pAll, L"/maps/world"}, // every file chosen
        {L"/maps/world", L"ini", nullptr, L"/maps/world.ini"},
        {L"/maps/world", L"", pIni, L"/maps/world"},
        {L"/old.maps/world", L"ini", pIni, L"/old.maps/world.ini"}, // a dot in a folder
        {L"/maps/.world", L"ini", pIni, L"/maps/.world.ini"},       // a hidden file's dot
        {L"world", L"ini", pIni, L"world.ini"},
        {L"/maps/w\u00F6rld \u57CE", L"ini", pIni, L"/maps/w\u00F6rld \u57CE.ini"},
#ifdef _WIN32
        // The chooser there hands back backslashes.
        {L"C:\\old.maps\\world", L"ini", pIni, L"C:\\old.maps\\world.ini"},
        {L"C:\\maps\\.world", L"ini", pIni, L"C:\\maps\\.world.ini"},
        {L"C:\\maps\\world.txt", L"ini", pIni, L"C:\\maps\\world.txt"},
#endif
    };
    for (const Case& c : cases)
        EXPECT_EQ(AfxAddDefaultExtension(c.path, c.defExt, c.pFilter), c.expected)
            << std::wstring(c.path);
}

TEST(FileDialogTest, AnOpenedNameWithoutExtensionThatNamesNothingTakesTheDefaultOne)
{
    TempFolder folder;
    // These must exist before the dialog runs: "plain" stays as typed because it names a file,
    // while "world" names nothing and becomes "world.ini".
    WriteBytes(folder / "world.ini", "");
    WriteBytes(folder / "plain", "");
    std::filesystem::create_directory(PathOf(folder / "maps"));
    struct Case
    {
        const char* typed;
        const char* opened;
    };
    // The result need not exist either: "missing" still becomes "missing.ini".
    const Case cases[] = {
        {"world", "world.ini"},
        {"world.ini", "world.ini"},
        {"plain", "plain"},
        {"maps", "maps"}, // a folder is something too
        {"missing", "missing.ini"},
        {"missing.txt", "missing.txt"},
        {"w\xC3\xB6rld", "w\xC3\xB6rld.ini"},
    };
    // The hook captures this by reference, so each new value assigned in the loop is what the next
    // DoModal receives.
    FileDialogAnswer answer;
    CFileDialogHookScope hook([&](const FileDialogRequest&) { return answer; });
    CFileDialog dlgOpen(TRUE, L"ini", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, INI_FILTER);
    for (const Case& c : cases)
    {
        answer = FileDialogAnswer{IDOK, AfxFileNameToWide(folder / c.typed), 1};
        ASSERT_EQ(dlgOpen.DoModal(), IDOK);
        EXPECT_EQ(dlgOpen.GetPathName(), AfxFileNameToWide(folder / c.opened)) << c.typed;
    }
}

TEST(FileDialogTest, TheSeamSeesTheRequestAndItsAnswerIsTreatedLikeTheWindowsOwn)
{
    // Empty until the hook runs, which tells a dialog that never asked from one that asked with
    // empty fields.
    std::optional<FileDialogRequest> asked;
    FileDialogAnswer answer{IDOK, L"/maps/world", 1};
    CFileDialogHookScope hook(
        [&](const FileDialogRequest& request)
        {
            asked = request;
            return answer;
        });

    CFileDialog dlgSave(FALSE, L"ini", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, INI_FILTER);
    ASSERT_EQ(dlgSave.DoModal(), IDOK);
    ASSERT_TRUE(asked.has_value());
    EXPECT_FALSE(asked->bOpenFileDialog);
    EXPECT_EQ(asked->strDefExt, L"ini");
    EXPECT_EQ(asked->strFileName, L"");
    EXPECT_EQ(asked->dwFlags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    EXPECT_EQ(asked->strFilter, INI_FILTER);
    EXPECT_EQ(dlgSave.GetPathName(), L"/maps/world.ini");

    // The same dialog is shown again with only the index changed: 2 picks "All files", so
    // "/maps/world" now stays bare.
    answer.nFilterIndex = 2;
    ASSERT_EQ(dlgSave.DoModal(), IDOK);
    EXPECT_EQ(dlgSave.GetPathName(), L"/maps/world");
    EXPECT_EQ(dlgSave.GetFilterIndex(), 2);

    answer.nFilterIndex = 1;
    CFileDialog dlgOpen(TRUE, L"ini", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, INI_FILTER);
    ASSERT_EQ(dlgOpen.DoModal(), IDOK);
    EXPECT_TRUE(asked->bOpenFileDialog);
    EXPECT_EQ(dlgOpen.GetPathName(), L"/maps/world.ini") << "/maps/world names nothing";

    // The answer carries a path on purpose, and dlgOpen still holds "/maps/world.ini" from the run
    // before: an empty result shows that a cancel keeps neither.
    answer = FileDialogAnswer{IDCANCEL, L"/maps/ignored"};
    EXPECT_EQ(dlgOpen.DoModal(), IDCANCEL);
    EXPECT_EQ(dlgOpen.GetPathName(), L"") << "nothing is chosen after a cancel";
}
} // namespace
