// Open, Save and Path Finder, clicked through the dialog's message map with the file dialogs and
// message boxes answered by the test seam, on real files.
#include "EditorFixture.h"
#include "tests/common/SystemCause.h"
#include "tests/common/TestGraphs.h"
#include "tests/ini/TempFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <set>

namespace
{
using Connections = std::set<std::pair<int, int>>;
using Names = std::vector<std::wstring>;

// Map 1 (Birch) is joined to 2 (Cedar) and 3 (Dune): the value is a flat run of pairs, 1;2 then
// 1;3. Selecting map 1 after opening this file gives two rows, which the table of Open cases
// relies on.
const std::string FOUR_MAPS = "[List]\nCount=4\n0_name=Amber\n1_name=Birch\n2_name=Cedar\n"
                              "3_name=Dune\n[Edges]\n0=1;2;1;3\n";

// Filter entries count from 1, so index 1 in an answer means "Ini files" and index 2 "All files".
constexpr LPCTSTR INI_FILTER = L"Ini files (*.ini)|*.ini|All files (*.*)|*.*||";

// The system's own words for a failure, as the messages quote them.
std::wstring Cause(int nPosixError, unsigned long nWindowsError)
{
    // Callers name the same failure by its POSIX and its Windows number, so one expected message
    // is written for either system.
    return AfxUtf8ToWide(SystemCause(nPosixError, nWindowsError));
}

// The sample files are read where they lie, so a test must only open them and save into its own
// folder.
std::string Example(const char* pszName)
{
    return std::string(QUILLMERE_EXAMPLES_DIR) + "/" + pszName;
}

// Plays the user pressing OK. The filter index matters when saving, where it decides whether the
// extension is added.
FileDialogAnswer Chosen(const std::string& strPath, int nFilterIndex = 1)
{
    return {IDOK, AfxFileNameToWide(strPath), nFilterIndex};
}

// The helpers put a dialog's answer in the fixture's queue and then click the button. The click is
// sent, not posted, so the command has finished, and its messages and file requests are recorded,
// when a helper returns.
class CommandTest : public EditorFixture<>
{
protected:
    // The answer has to be queued before the click, because the file dialog hook takes it while
    // the click is being handled. An empty queue counts as Cancel.
    void Open(const FileDialogAnswer& answer)
    {
        m_fileAnswers.push_back(answer);
        Click(IDC_OPEN);
    }
    // Each call overwrites the same open.ini, so a test can open several contents in a row.
    // Messages shown on the way stay in m_shown until the test clears them.
    void OpenBytes(const std::string& bytes)
    {
        const std::string strPath = m_folder / "open.ini";
        WriteBytes(strPath, bytes);
        Open(Chosen(strPath));
    }
    // The answer is used up only if the command gets as far as asking for a file. Without a graph
    // it would stay queued and answer the next dialog, so the test of that case clicks IDC_SAVE
    // directly.
    void Save(const FileDialogAnswer& answer)
    {
        m_fileAnswers.push_back(answer);
        Click(IDC_SAVE);
    }
    // SetCurSel sends no CBN_SELCHANGE, so the dialog's stored indices are still the old ones at
    // the click, and the command has to read the lists itself. An index of -1 clears a selection.
    void PathFinder(int nFrom, int nTo)
    {
        m_probe.From().SetCurSel(nFrom);
        m_probe.To().SetCurSel(nTo);
        Click(IDC_PATH_FINDER);
    }

    Names NamesOf(CComboBox& cb)
    {
        Names names;
        std::wstring strName;
        for (int i = 0; i < cb.GetCount(); ++i)
        {
            cb.GetLBText(i, strName);
            names.push_back(strName);
        }
        return names;
    }

    // A connection stands in the lists of both its maps, as 1-2 and as 2-1. Putting the smaller
    // index first makes both the pair {1, 2}, which the set keeps once. Whether both directions
    // are stored, and in which order, is therefore not visible here; Neighbours shows that. The
    // graph must not be null.
    Connections ConnectionsOfGraph()
    {
        Connections connections;
        for (int i = 0; i < m_probe.Graph()->NodeSlotCount(); ++i)
            for (const MapEdge& e : m_probe.Graph()->EdgesOf(i))
                connections.emplace(std::min(e.GetFrom(), e.GetTo()),
                                    std::max(e.GetFrom(), e.GetTo()));
        return connections;
    }

    // Only the texts, so that a test can compare the whole sequence at once; captions and icons
    // are read from m_shown.
    std::vector<std::wstring> Messages()
    {
        std::vector<std::wstring> texts;
        for (const MessageBoxRequest& request : m_shown)
            texts.push_back(request.strText);
        return texts;
    }

    TempFolder m_folder;
};

TEST_F(CommandTest, OpenReadsTheFileIntoBothListsSelectingNothingAndClearsTheConnectionList)
{
    // Leaves rows, selections and stored indices of a five-map graph behind, so that anything Open
    // fails to reset shows up below.
    LoadMaps(5);
    Connect(1, 4);
    SelectFrom(1);
    SelectTo(4);
    ASSERT_EQ(Rows().size(), 1u);

    OpenBytes(THREE_MAPS);
    ASSERT_EQ(m_fileRequests.size(), 1u);
    const FileDialogRequest& asked = m_fileRequests[0];
    EXPECT_TRUE(asked.bOpenFileDialog);
    EXPECT_EQ(asked.strDefExt, L"ini");
    EXPECT_EQ(asked.strFileName, L"");
    EXPECT_EQ(asked.dwFlags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    EXPECT_EQ(asked.strFilter, INI_FILTER);

    const Names expected = {L"Harbor", L"Old Mill", L"North Gate"};
    EXPECT_EQ(NamesOf(m_probe.From()), expected);
    EXPECT_EQ(NamesOf(m_probe.To()), expected);
    EXPECT_EQ(m_probe.From().GetCurSel(), -1);
    EXPECT_EQ(m_probe.To().GetCurSel(), -1);
    EXPECT_TRUE(Rows().empty()) << "rows of the previous file are gone";
    EXPECT_EQ(m_probe.FromIndex(), -1);
    EXPECT_EQ(m_probe.ToIndex(), -1);
    ASSERT_NE(m_probe.Graph(), nullptr);
    EXPECT_EQ(m_probe.Graph()->NodeSlotCount(), 3);
    EXPECT_EQ(Neighbours(1), (std::vector<int>{0, 2}));
    EXPECT_TRUE(m_shown.empty());

    // Add uses the stored selections, which no longer name maps of the old file.
    Click(IDC_ADD);
    EXPECT_EQ(ConnectionsOfGraph(), (Connections{{0, 1}, {1, 2}}));
}

// Every row opens after another file was opened and a connection list shown, so a row that
// reads a file shows a second Open replacing the first.
TEST_F(CommandTest, OpenEndsInOneOfItsStatesAndKeepsEverythingWhenNothingWasRead)
{
    // Unchanged keeps the earlier file's graph, lists, rows and selections. NoGraph empties the
    // lists and leaves a null graph. Loaded has a new graph and new lists, even if a message was
    // shown, as for a missing [Edges].
    enum class After
    {
        Unchanged,
        NoGraph,
        Loaded
    };
    struct Case
    {
        const char* name;
        // A function rather than a ready answer, since the file is made in the test's folder only
        // when its case runs.
        std::function<FileDialogAnswer(const TempFolder&)> answer;
        After after;
        std::wstring message; // empty for none
        Names names = {};
        Connections connections = {};
    };
    // The text is captured by value because the returned lambda is called long after this one has
    // ended.
    auto bytes = [](std::string text)
    {
        return [text](const TempFolder& folder)
        {
            WriteBytes(folder / "case.ini", text);
            return Chosen(folder / "case.ini");
        };
    };
    auto example = [](const char* pszName)
    { return [pszName](const TempFolder&) { return Chosen(Example(pszName)); }; };
    const std::wstring NO_LIST = L"Cannot read [List] section.";
    const std::wstring NO_EDGES = L"Cannot read [Edges] section.";
    const std::wstring TOO_MANY = L"Too many maps in [List] section.";

    // In the last case the empty field is passed over, so 0;1;;1;2;-1;2;2;7;1 reads as 0-1, 1-2,
    // -1-2, 2-7 and a lone 1. Index -1 and index 7 name none of the three maps and the lone 1 has
    // no partner, which leaves 0-1 and 1-2. Section and key names match in any case, and the space
    // before y stays part of the name. The huge file is one byte over 1 GiB, made by extending a
    // small one.
    const Case cases[] = {
        {"dialog cancelled", [](const TempFolder&) { return FileDialogAnswer{IDCANCEL}; },
         After::Unchanged, L""},
        {"file missing", [](const TempFolder& f) { return Chosen(f / "none.ini"); },
         After::Unchanged, L"Cannot open none.ini: " + Cause(ENOENT, ERROR_FILE_NOT_FOUND) + L"."},
        {"a folder",
         [](const TempFolder& f)
         {
             std::filesystem::create_directories(f / "dir.ini");
             return Chosen(f / "dir.ini");
         },
         After::Unchanged, L"Cannot open dir.ini: Is a directory."},
        {"over 1 GiB",
         [](const TempFolder& f)
         {
             WriteBytes(f / "huge.ini", THREE_MAPS);
             std::filesystem::resize_file(f / "huge.ini", (1ull << 30) + 1); // sparse
             return Chosen(f / "huge.ini");
         },
         After::Unchanged, L"Cannot open huge.ini: the file is larger than 1 GiB."},
        {"Count above the limit", bytes("[List]\nCount=1000001\n0_name=A\n[Edges]\n"),
         After::Unchanged, TOO_MANY},
        {"Count far above the limit", bytes("[List]\nCount=99999999999999\n[Edges]\n0=0;1\n"),
         After::Unchanged, TOO_MANY},
        {"empty file", bytes(""), After::NoGraph, NO_LIST},
        {"no [List]", example("missing-list.ini"), After::NoGraph, NO_LIST},
        {"no [Edges]", example("missing-edges.ini"), After::Loaded, NO_EDGES,
         Names{L"Harbor", L"Old Mill", L"North Gate"}},
        {"empty [Edges]", bytes("[List]\nCount=2\n0_name=a\n1_name=b\n[Edges]\n"), After::Loaded,
         L"", Names{L"a", L"b"}},
        {"Count 0", bytes("[List]\nCount=0\n[Edges]\n"), After::Loaded, L"", Names{}},
        {"complete", bytes(THREE_MAPS), After::Loaded, L"",
         Names{L"Harbor", L"Old Mill", L"North Gate"}, Connections{{0, 1}, {1, 2}}},
        {"bad pairs skipped, absent name empty",
         bytes("[list]\nCOUNT=3\n0_name=x\n2_name= y\n[edges]\n0=0;1;;1;2;-1;2;2;7;1\n"),
         After::Loaded, L"", Names{L"x", L"", L" y"}, Connections{{0, 1}, {1, 2}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenBytes(FOUR_MAPS);
        SelectFrom(1);
        SelectTo(3);
        const std::vector<Row> rowsBefore = Rows();
        ASSERT_EQ(rowsBefore.size(), 2u);
        const SparseGraph* pBefore = m_probe.Graph().get();
        // Drops the message of the previous case, so that the comparison below sees this case's
        // alone.
        m_shown.clear();

        Open(c.answer(m_folder));
        EXPECT_EQ(Messages(), c.message.empty() ? std::vector<std::wstring>{}
                                                : std::vector<std::wstring>{c.message});
        if (c.after == After::Unchanged)
        {
            // The same object must still be there, not an equal graph built anew.
            EXPECT_EQ(m_probe.Graph().get(), pBefore);
            EXPECT_EQ(NamesOf(m_probe.From()), (Names{L"Amber", L"Birch", L"Cedar", L"Dune"}));
            EXPECT_EQ(NamesOf(m_probe.To()), NamesOf(m_probe.From()));
            EXPECT_EQ(Rows(), rowsBefore);
            EXPECT_EQ(m_probe.From().GetCurSel(), 1);
            EXPECT_EQ(m_probe.To().GetCurSel(), 3);
            EXPECT_EQ(m_probe.FromIndex(), 1);
            EXPECT_EQ(m_probe.ToIndex(), 3);
            EXPECT_EQ(Neighbours(1), (std::vector<int>{2, 3}));
            continue;
        }
        EXPECT_TRUE(Rows().empty());
        EXPECT_EQ(m_probe.FromIndex(), -1);
        EXPECT_EQ(m_probe.ToIndex(), -1);
        EXPECT_EQ(m_probe.From().GetCurSel(), -1);
        EXPECT_EQ(m_probe.To().GetCurSel(), -1);
        EXPECT_EQ(NamesOf(m_probe.From()), c.names);
        EXPECT_EQ(NamesOf(m_probe.To()), c.names);
        // Has to come before the checks on the graph, which would dereference null.
        if (c.after == After::NoGraph)
        {
            EXPECT_EQ(m_probe.Graph(), nullptr);
            continue;
        }
        ASSERT_NE(m_probe.Graph(), nullptr);
        // Count sets the number of maps, so one without a name still takes a slot and an empty
        // list entry.
        EXPECT_EQ(m_probe.Graph()->NodeSlotCount(), static_cast<int>(c.names.size()));
        EXPECT_EQ(ConnectionsOfGraph(), c.connections);
    }
}

TEST_F(CommandTest, TheSampleWorldOpensWithItsFortyTwoMapsAndShowsShortenedRoutes)
{
    Open(Chosen(Example("world.ini")));
    EXPECT_TRUE(m_shown.empty());
    ASSERT_NE(m_probe.Graph(), nullptr);
    EXPECT_EQ(m_probe.Graph()->NodeSlotCount(), 42);
    EXPECT_EQ(m_probe.From().GetCount(), 42);
    std::wstring strName;
    // A name with a letter beyond ASCII, to show that the file's text is decoded.
    m_probe.To().GetLBText(22, strName);
    EXPECT_EQ(strName, L"Nordheim \u00D8st");

    PathFinder(35, 31); // through Quillmere Harbour, an anchor map
    PathFinder(1, 40);  // map 40 lies on an island of its own
    // The start map comes first, then the route from its last anchor map onwards. Map 40 cannot be
    // reached from map 1, so the second click reports that instead.
    EXPECT_EQ(Messages(),
              (std::vector<std::wstring>{
                  L"\u00D6lmarsh Bog-->Quillmere Harbour-->Pilgrim's Steps-->Moss Cellar",
                  L"Path not found!"}));
}

TEST_F(CommandTest, NamesReachTheListsAsTextAndGoBackAsUtf8)
{
    const std::string strLong(300, 'x');
    // FF never occurs in UTF-8 and E2 82 is a three-byte character cut short; each turns into one
    // U+FFFD. The literal is split before the b because b is a hex digit and would be read into
    // the \xFF escape. The 300 letters must not be cut, and in the last name only the first =
    // separates key from value.
    OpenBytes("[List]\nCount=4\n0_name=Kr\xC3\xA4henwald \xF0\x9F\x97\xBA\n1_name=a\xFF"
              "b\xE2\x82\n2_name=" +
              strLong + "\n3_name=A=B;C\n[Edges]\n0=1;2\n");
    EXPECT_EQ(NamesOf(m_probe.From()),
              (Names{L"Kr\u00E4henwald \U0001F5FA", L"a\uFFFDb\uFFFD",
                     std::wstring(strLong.begin(), strLong.end()), L"A=B;C"}));

    Save(Chosen(m_folder / "out.ini"));
    // Replaced bytes are saved as U+FFFD (EF BF BD), so the invalid originals do not come back.
    // The single connection is written from both ends, as 1;2 and 2;1. The keys 0 and 1 just count
    // the lines: maps 0 and 3 have no connections and get none.
    EXPECT_EQ(ReadBytes(m_folder / "out.ini"), "[Edges]\r\n0=1;2\r\n1=2;1\r\n[List]\r\n"
                                               "0_name=Kr\xC3\xA4henwald \xF0\x9F\x97\xBA\r\n"
                                               "1_name=a\xEF\xBF\xBD"
                                               "b\xEF\xBF\xBD\r\n"
                                               "2_name=" +
                                                   strLong + "\r\n3_name=A=B;C\r\nCount=4\r\n");
}

TEST_F(CommandTest, SaveWritesTheFileOpenedByteForByteAndReordersPairsOnlyOnce)
{
    OpenBytes(THREE_MAPS);
    Save(Chosen(m_folder / "saved.ini"));
    // The first request was Open's, so Save's is at index 1.
    ASSERT_EQ(m_fileRequests.size(), 2u);
    const FileDialogRequest& asked = m_fileRequests[1];
    EXPECT_FALSE(asked.bOpenFileDialog);
    EXPECT_EQ(asked.strDefExt, L"ini");
    EXPECT_EQ(asked.strFileName, L"");
    EXPECT_EQ(asked.dwFlags, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    EXPECT_EQ(asked.strFilter, INI_FILTER);
    EXPECT_EQ(ReadBytes(m_folder / "saved.ini"), THREE_MAPS);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].strText, L"File saved successful!");
    EXPECT_EQ(m_shown[0].strCaption, AfxGetAppName());
    EXPECT_EQ(m_shown[0].nType, MB_OK | MB_ICONEXCLAMATION);

    // Map 1's pairs out of the order in which Open meets the connections.
    std::string strOutOfOrder = THREE_MAPS;
    // The nine characters replaced must occur in THREE_MAPS as written here: if find fails,
    // replace throws std::out_of_range.
    strOutOfOrder.replace(strOutOfOrder.find("1=1;0;1;2"), 9, "1=1;2;1;0");
    OpenBytes(strOutOfOrder);
    Save(Chosen(m_folder / "first.ini"));
    // The pairs are back in the order 0, 2, so the order within map 1's line is not kept. Opening
    // and saving that result again changes nothing more.
    EXPECT_EQ(ReadBytes(m_folder / "first.ini"), THREE_MAPS);
    Open(Chosen(m_folder / "first.ini"));
    Save(Chosen(m_folder / "second.ini"));
    EXPECT_EQ(ReadBytes(m_folder / "second.ini"), THREE_MAPS);
}

TEST_F(CommandTest, SaveAddsTheExtensionWhileIniFilesAreChosen)
{
    OpenBytes(THREE_MAPS);
    Save(Chosen(m_folder / "typed"));
    EXPECT_EQ(ReadBytes(m_folder / "typed.ini"), THREE_MAPS);
    // The extension must replace the typed name, not lead to a second file beside it.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "typed"));

    Save(Chosen(m_folder / "bare", 2)); // "All files"
    EXPECT_EQ(ReadBytes(m_folder / "bare"), THREE_MAPS);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "bare.ini"));
}

TEST_F(CommandTest, SaveWithoutAGraphAsksNothingAndShowsNothing)
{
    // No file has been opened yet, so the dialog has no graph at this point.
    Click(IDC_SAVE);
    OpenBytes("[Edges]\n0=0;1\n"); // no [List]: the graph is gone
    ASSERT_EQ(Messages(), std::vector<std::wstring>{L"Cannot read [List] section."});
    Click(IDC_SAVE);
    EXPECT_EQ(m_fileRequests.size(), 1u) << "only Open asked for a file";
    EXPECT_EQ(m_shown.size(), 1u);
}

TEST_F(CommandTest, SaveCancelledWritesNothingAndAFailedSaveSaysWhyKeepingTheOldFile)
{
    OpenBytes(THREE_MAPS);
    const std::string strReadOnly = m_folder / "kept.ini";
    WriteBytes(strReadOnly, "old bytes");
    ASSERT_EQ(::chmod(strReadOnly.c_str(), 0444), 0);
    // A folder whose name already ends in .ini, so the path reaches the save as it stands.
    std::filesystem::create_directory(m_folder / "folder.ini");

    Save(FileDialogAnswer{IDCANCEL});
    Save(Chosen(m_folder / "folder.ini"));
    Save(Chosen(strReadOnly));
    Save(Chosen(m_folder / "missing/x.ini"));
    // One request from Open and four from Save; the cancelled one adds no message, which leaves
    // three below.
    EXPECT_EQ(m_fileRequests.size(), 5u);
    // The messages quote the file name without its folder. On Windows a missing folder has another
    // error number than a missing file, hence ERROR_PATH_NOT_FOUND here.
    EXPECT_EQ(Messages(), (std::vector<std::wstring>{
                              L"Cannot save folder.ini: Is a directory.",
                              L"Cannot save kept.ini: " + Cause(EACCES, ERROR_ACCESS_DENIED) + L".",
                              L"Cannot save x.ini: " + Cause(ENOENT, ERROR_PATH_NOT_FOUND) + L".",
                          }));
    for (const MessageBoxRequest& shown : m_shown)
        EXPECT_EQ(shown.strCaption, AfxGetAppName());
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "folder.ini"));
    EXPECT_EQ(ReadBytes(strReadOnly), "old bytes");
    // Save does not create the folder it is pointed at.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "missing"));
}

TEST_F(CommandTest, PathsWithCharactersBeyondAsciiOpenAndSave)
{
    // The names mix characters of two, three and four UTF-8 bytes, in the folder as well as in the
    // file.
    const std::string strFolder = m_folder / "Kr\xC3\xA5keslottet \xE5\x9F\x8E";
    std::filesystem::create_directory(PathOf(strFolder));
    const std::string strIn = strFolder + "/w\xC3\xB6rld \xF0\x9F\x97\xBA.ini";
    WriteBytes(strIn, THREE_MAPS);

    Open(Chosen(strIn));
    EXPECT_EQ(m_probe.From().GetCount(), 3);
    // Typed without an extension, so adding .ini is tried on a non-ASCII name too.
    Save(Chosen(strFolder + "/n\xC3\xA9"));
    EXPECT_EQ(ReadBytes(strFolder + "/n\xC3\xA9.ini"), THREE_MAPS);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{L"File saved successful!"});
}

TEST_F(CommandTest, PathFinderShowsTheRouteCutAtItsLastAnchorMap)
{
    struct Case
    {
        std::vector<int> route; // connected in a chain; the search finds it
        std::wstring expected;
    };
    // The start is shown, then everything from the last anchor after it. In 31, 2, 40, 3, 41 both
    // 2 and 3 are anchors; 3 is the later, so 2 and 40 are left out. An anchor at the end leaves
    // just the two ends, as with 12. With no anchor after the start the route is shown whole, as
    // in 2, 40, 41. The routes of one map start and end on the same map.
    const Case cases[] = {
        {{31}, L"Map 31"},
        {{5}, L"Map 5"},
        {{31, 40, 41}, L"Map 31-->Map 40-->Map 41"},
        {{31, 40, 5, 41, 42}, L"Map 31-->Map 5-->Map 41-->Map 42"},
        {{31, 2, 40, 3, 41}, L"Map 31-->Map 3-->Map 41"},
        {{31, 40, 12}, L"Map 31-->Map 12"},
        {{2, 40, 41}, L"Map 2-->Map 40-->Map 41"},
        {{11, 13, 21, 0}, L"Map 11-->Map 13-->Map 21-->Map 0"},
        {{30, 224, 225}, L"Map 30-->Map 224-->Map 225"},
    };
    for (const Case& c : cases)
    {
        // The highest index used is 225, so 226 maps are needed.
        LoadMaps(226);
        for (size_t i = 1; i < c.route.size(); ++i)
            Connect(c.route[i - 1], c.route[i]);
        m_shown.clear();
        PathFinder(c.route.front(), c.route.back());
        ASSERT_EQ(m_shown.size(), 1u) << c.expected;
        EXPECT_EQ(m_shown[0].strText, c.expected);
        EXPECT_EQ(m_shown[0].strCaption, AfxGetAppName());
        EXPECT_EQ(m_shown[0].nType, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(m_probe.FromIndex(), c.route.front()) << "the selections were read";
        // LoadMaps replaces the graph but appends to the lists, so they are emptied here or they
        // would grow with every case.
        m_probe.From().ResetContent();
        m_probe.To().ResetContent();
    }
}

TEST_F(CommandTest, PathFinderReportsAMissingRouteAndSaysNothingWithoutSelectionOrMaps)
{
    LoadMaps(4);
    Connect(0, 1);
    // Two separate pairs, so nothing leads from map 0 to map 3.
    Connect(2, 3);
    PathFinder(0, 3);
    EXPECT_EQ(Messages(), std::vector<std::wstring>{L"Path not found!"});

    m_shown.clear();
    PathFinder(-1, 1);
    PathFinder(1, -1);
    // The lists still hold four names, so 0 and 1 are valid selections that name no map of this
    // empty graph.
    m_probe.Graph() = std::make_unique<SparseGraph>(false); // no maps
    PathFinder(0, 1);
    m_probe.Graph().reset();
    PathFinder(0, 1);
    // One check covers the four silent calls: no From, no To, an empty graph and a null one.
    EXPECT_TRUE(m_shown.empty());
}

TEST_F(CommandTest, PathFinderReportsANameLookupThatFindsNoItemInsteadOfARoute)
{
    LoadMaps(33);
    m_probe.Graph()->AddNode(MapNode(33)); // in the graph, not in the lists
    Connect(31, 33);
    Connect(33, 32);
    // The only route is 31, 33, 32. The lists end at index 32, so looking up the middle name
    // fails, and the error takes the place of the whole route.
    PathFinder(31, 32);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].strText, L"The list has no item at index 33.");
    EXPECT_EQ(m_shown[0].nType, MB_OK | MB_ICONERROR);
}

} // namespace
