// What keeps work from being lost: the question before unsaved changes go, undo and redo, the
// title, the shortcut menu of the connection list, and the ways a file opens besides Open.
#include "EditorFixture.h"
#include "tests/common/SystemCause.h"
#include "tests/common/TestGraphs.h"
#include "tests/ini/TempFolder.h"

#include <cerrno>
#include <functional>
#include <random>

namespace
{
// Names three.ini, so it fits only while that file is the one open.
const std::wstring QUESTION = L"Do you want to save the changes to three.ini?";
// The cause is taken from SystemCause and not spelled out, with the error code of each kind of
// system given.
const std::wstring NONE_MISSING =
    L"Cannot open none.ini: " + AfxUtf8ToWide(SystemCause(ENOENT, ERROR_FILE_NOT_FOUND)) + L".";

FileDialogAnswer Chosen(const std::string& strPath)
{
    return {IDOK, AfxFileNameToWide(strPath), 1};
}

// The fixture answers both kinds of dialog from queues: m_fileAnswers for the file dialogs and
// m_answers for the message boxes. Each message box is also recorded in m_shown. A test fills the
// queues first, then acts, then compares the boxes, the title and the files.
class UnsavedWorkTest : public EditorFixture<>
{
protected:
    void SetUp() override
    {
        EditorFixture<>::SetUp();
        m_strThree = m_folder / "three.ini";
        // Written anew for each test, so one that saves over it leaves nothing behind for the
        // next.
        WriteBytes(m_strThree, THREE_MAPS);
    }

    void Open(const std::string& strPath)
    {
        // The answer has to be queued before the click, because the dialog is asked for while the
        // click is handled. If the question about unsaved work stops the Open first, the answer
        // stays in the queue.
        m_fileAnswers.push_back(Chosen(strPath));
        Click(IDC_OPEN);
    }
    void Command(UINT nID) { Notify(static_cast<int>(nID), 0); }
    // Adds nFrom-nTo as the user does: both maps chosen, then Add.
    void Add(int nFrom, int nTo)
    {
        SelectFrom(nFrom);
        SelectTo(nTo);
        Click(IDC_ADD);
    }
    std::wstring Title() { return m_dlg.GetWindowText(); }
    // The texts in the order shown, since m_shown was last cleared.
    std::vector<std::wstring> Messages()
    {
        std::vector<std::wstring> texts;
        for (const MessageBoxRequest& request : m_shown)
            texts.push_back(request.strText);
        return texts;
    }
    // Judged by visibility: the window may be hidden and still exist, which is why tests call
    // DestroyWindow before creating it again.
    bool Ended() { return !m_dlg.IsWindowVisible(); }

    // The message boxes answer with these ids in turn, then with OK.
    void Answer(std::deque<int> answers)
    {
        m_answers = std::move(answers);
        // Cleared so that index 0 is the first box shown after this call.
        m_shown.clear();
    }

    // Declared before the hook that uses it. Members are destroyed in reverse order, so the hook
    // is gone before the queue is.
    std::deque<int> m_answers;
    CMessageBoxHookScope m_answerHook{[this](const MessageBoxRequest& request)
                                      {
                                          // Recorded before the answer is chosen, so boxes that
                                          // get the plain OK are seen too.
                                          m_shown.push_back(request);
                                          if (m_answers.empty())
                                              return IDOK;
                                          const int nAnswer = m_answers.front();
                                          m_answers.pop_front();
                                          return nAnswer;
                                      }};
    TempFolder m_folder;
    std::string m_strThree;
};

// One test for each way out, as each makes its window four times over: all five in one test came
// near the time limit under Wine on a busy machine.
class UnsavedWorkWayOut : public UnsavedWorkTest, public testing::WithParamInterface<int>
{
};
// In the order of the table of ways in the test, which is indexed by the same parameter. The
// static_assert there compares only the lengths, so a change of order must be made in both.
const char* const WAY_NAMES[] = {"Exit", "Escape", "CloseBox", "Open", "DroppedFile"};

TEST_P(UnsavedWorkWayOut, AsksFirstAndGoesOnOnlyWhenTheWorkIsSafe)
{
    struct Way
    {
        // What the user does to leave, and next to it the check whether that went through.
        std::function<void()> leave;
        std::function<bool()> left;
    };
    const std::string strOther = m_folder / "other.ini";
    // Two maps against the three of three.ini, so the number of maps alone tells which file is
    // open.
    WriteBytes(strOther, "[List]\nCount=2\n0_name=a\n1_name=b\n[Edges]\n");
    auto ended = [this] { return Ended(); };
    auto opened = [this] { return m_probe.From().GetCount() == 2; };
    const Way ways[] = {
        {[this] { Click(IDOK); }, ended},
        {[this] { Click(IDCANCEL); }, ended},
        {[this] { m_dlg.SendMessage(WM_CLOSE); }, ended},
        {[&]
         {
             m_fileAnswers.push_back(Chosen(strOther));
             Click(IDC_OPEN);
         },
         opened},
        {[&]
         {
             // The drop is handled once messages are pumped, so the pump belongs to this way out.
             AfxSimulateFileDrop(&m_dlg, {AfxFileNameToWide(strOther)});
             AfxPumpMessages();
         },
         opened},
    };
    static_assert(std::size(ways) == std::size(WAY_NAMES));
    const Way& way = ways[GetParam()];
    struct Answers
    {
        const char* name;
        std::deque<int> answers;
        // bFileRefuses makes three.ini read-only before leaving; bGoesOn says whether the way out
        // succeeds; bSaved says whether the file then holds the edit.
        bool bFileRefuses;
        bool bGoesOn;
        bool bSaved;
    };
    // Yes writes the file the question names, without a dialog; a file that refuses the save
    // keeps the window open with the world as it was.
    const std::string strEdited = "[Edges]\r\n"
                                  "0=0;1\r\n"
                                  "1=1;0;1;2;1;1\r\n"
                                  "2=2;1\r\n"
                                  "[List]\r\n"
                                  "0_name=Harbor\r\n"
                                  "1_name=Old Mill\r\n"
                                  "2_name=North Gate\r\n"
                                  "Count=3\r\n";
    // Only the last case separates the answer from the outcome: Yes is given, but the save fails,
    // so the editor must behave as after Cancel and keep the work.
    const Answers cases[] = {
        {"Cancel", {IDCANCEL}, false, false, false},
        {"No", {IDNO}, false, true, false},
        {"Yes, saved", {IDYES}, false, true, true},
        {"Yes, the file refuses", {IDYES}, true, false, false},
    };
    const auto writable = [this](bool bWritable)
    {
        using std::filesystem::perms;
        // Adds or removes write permission for owner, group and others together and leaves the
        // other permissions alone.
        std::filesystem::permissions(
            m_strThree, perms::owner_write | perms::group_write | perms::others_write,
            bWritable ? std::filesystem::perm_options::add : std::filesystem::perm_options::remove);
    };
    for (const Answers& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new window for the same object: the last case's edits must not be asked about.
        m_dlg.DestroyWindow();
        // The history is reached through the same editor object, which lives on when its window is
        // destroyed, so it is emptied separately.
        m_probe.History().Clear();
        ASSERT_TRUE(m_dlg.Create(CEditorDlg::IDD));
        // Comes before the file is rewritten, as a case with a refusing file leaves it read-only.
        writable(true);
        WriteBytes(m_strThree, THREE_MAPS);
        m_fileAnswers.clear(); // a way left before its file dialog
        Open(m_strThree);
        ASSERT_EQ(Title(), L"three.ini - Quillmere");
        // Connects map 1 to itself, one change that makes the question due.
        Add(1, 1);
        const std::vector<int> edited = Neighbours(1);
        // Protected only now: the file had to be written and opened first.
        writable(!c.bFileRefuses);

        Answer(c.answers);
        // From here on only dialogs raised by leaving are counted, not the one that opened
        // three.ini.
        m_fileRequests.clear();
        way.leave();
        ASSERT_FALSE(m_shown.empty());
        EXPECT_EQ(m_shown[0].strText, QUESTION);
        EXPECT_EQ(m_shown[0].strCaption, AfxGetAppName());
        EXPECT_EQ(m_shown[0].nType, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        EXPECT_EQ(way.left(), c.bGoesOn) << testing::PrintToString(Messages());
        // The bytes on disk decide: the edited text after a successful save, in the other cases
        // exactly what was there before.
        EXPECT_EQ(ReadBytes(m_strThree), c.bSaved ? strEdited : THREE_MAPS);
        // The Open way may show its open dialog, but no way may show a save dialog, as the file
        // already has a name.
        for (const FileDialogRequest& request : m_fileRequests)
            EXPECT_TRUE(request.bOpenFileDialog) << "no name is asked for";
        if (c.bSaved)
        {
            // The question is message 0, so the report of the save is message 1. With at, a
            // missing report throws and fails the test instead of reading past the end.
            EXPECT_EQ(m_shown.at(1).strText, L"File saved successful!");
        }
        if (c.bFileRefuses)
        {
            // Searching backwards from position 0 can match only at the start, so this tests how
            // the message begins. The cause that follows is left open.
            EXPECT_EQ(m_shown.at(1).strText.rfind(L"Cannot save three.ini: ", 0), 0u)
                << testing::PrintToString(Messages());
        }
        if (!c.bGoesOn)
        {
            EXPECT_EQ(Neighbours(1), edited) << "the world stays as it was";
            EXPECT_EQ(Title(), L"*three.ini - Quillmere");
        }
    }
    // The last case ends with the file read-only; write permission is given back before the folder
    // is cleared away.
    writable(true);
}
// The end of Range is excluded, so the parameters are 0 to 4, one for each name. The names become
// part of the test names, which allow no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(EveryWay, UnsavedWorkWayOut, testing::Range(0, 5),
                         [](const testing::TestParamInfo<int>& info)
                         { return std::string(WAY_NAMES[info.param]); });

TEST_F(UnsavedWorkTest, NothingIsAskedWhileTheWorldIsAsSaved)
{
    Click(IDCANCEL); // no file yet
    EXPECT_TRUE(Ended());
    m_dlg.DestroyWindow();
    ASSERT_TRUE(m_dlg.Create(CEditorDlg::IDD));

    Open(m_strThree);
    Add(2, 2);
    Add(1, 1);
    // Two changes, two undos: the world equals the file again, and the edits must no longer count
    // as unsaved.
    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_UNDO);
    m_shown.clear();
    Open(m_strThree); // undone back to the file: nothing to ask
    EXPECT_TRUE(m_shown.empty());
    Command(ID_EDIT_REDO); // Open starts a new history
    EXPECT_EQ(Neighbours(1), (std::vector<int>{0, 2}));
    EXPECT_EQ(Title(), L"three.ini - Quillmere");

    // The second half moves the saved state. After the save the undo leaves that state and the
    // redo returns to it, so closing asks nothing even though the history has steps.
    Add(2, 2);
    m_fileAnswers.push_back(Chosen(m_folder / "saved.ini"));
    Click(IDC_SAVE);
    Command(ID_EDIT_UNDO);
    Command(ID_EDIT_REDO); // back at the state saved
    m_shown.clear();
    Click(IDOK);
    EXPECT_TRUE(m_shown.empty());
    EXPECT_TRUE(Ended());
}

TEST_F(UnsavedWorkTest, TheTitleNamesTheFileAndMarksUnsavedChanges)
{
    EXPECT_EQ(Title(), L"Quillmere");
    Open(m_strThree);
    EXPECT_EQ(Title(), L"three.ini - Quillmere");
    Add(1, 1);
    EXPECT_EQ(Title(), L"*three.ini - Quillmere");
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Title(), L"three.ini - Quillmere");
    Command(ID_EDIT_REDO);
    EXPECT_EQ(Title(), L"*three.ini - Quillmere");
    // Chosen without an extension; the title below shows the file with .ini added.
    m_fileAnswers.push_back(Chosen(m_folder / "Neu \xC3\xB6"));
    Click(IDC_SAVE);
    EXPECT_EQ(Title(), L"Neu \u00F6.ini - Quillmere");
    // A file that cannot be read changes nothing, the title included.
    Add(2, 2);
    // The change just made brings up the question, and No lets the Open go on to the missing file.
    // Its failure must leave the edited world, its name and the asterisk.
    Answer({IDNO});
    Open(m_folder / "none.ini");
    EXPECT_EQ(Title(), L"*Neu \u00F6.ini - Quillmere");
    Answer({IDNO});
    // This file can be read but has no [List] section. Unlike the missing file it does replace the
    // world, with none, so the title falls back to the program's name.
    WriteBytes(m_folder / "nolist.ini", "[Edges]\n");
    Open(m_folder / "nolist.ini");
    EXPECT_EQ(Title(), L"Quillmere") << "no world, no file";
}

TEST_F(UnsavedWorkTest, UndoAndRedoShowTheMapTheStepWasMadeOn)
{
    LoadMaps(6);
    Connect(1, 2);
    Connect(1, 3);
    Connect(1, 4);
    // Map 1 now has the neighbours 2, 3, 4 and 5. The list shows the newest first, as 5, 4, 3, 2,
    // so rows 0 and 2 are 1-5 and 1-3.
    Connect(5, 1);
    SelectFrom(1);
    SelectRows({0, 2}); // 1-5 and 1-3
    Click(IDC_DELETE);
    ASSERT_EQ(Neighbours(1), (std::vector<int>{2, 4}));
    Add(4, 3);
    // Map 2 has no part in either step, so the undo itself must bring the From list back to the
    // step's map.
    SelectFrom(2);

    Command(ID_EDIT_UNDO);
    EXPECT_EQ(m_probe.From().GetCurSel(), 4);
    EXPECT_EQ(Rows(), (std::vector<Row>{{L"4", L"Map 4", L"1", L"Map 1"}}));
    Command(ID_EDIT_UNDO); // the Delete, one step for both rows
    EXPECT_EQ(m_probe.From().GetCurSel(), 1);
    EXPECT_EQ(Neighbours(1), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(RowKeys(), (std::vector<std::pair<int, int>>{{1, 5}, {1, 4}, {1, 3}, {1, 2}}));
    // The other end of a deleted connection is restored too, not only the list of the map shown.
    EXPECT_EQ(Neighbours(5), (std::vector<int>{1}));
    Command(ID_EDIT_UNDO); // nothing left
    EXPECT_EQ(Neighbours(1), (std::vector<int>{2, 3, 4, 5}));

    // The redos run in the order the steps were made, first the Delete on map 1, then the Add on
    // map 4. The third finds nothing and changes nothing.
    Command(ID_EDIT_REDO);
    EXPECT_EQ(RowKeys(), (std::vector<std::pair<int, int>>{{1, 4}, {1, 2}}));
    Command(ID_EDIT_REDO);
    EXPECT_EQ(m_probe.From().GetCurSel(), 4);
    EXPECT_EQ(RowKeys(), (std::vector<std::pair<int, int>>{{4, 3}, {4, 1}}));
    Command(ID_EDIT_REDO);
    EXPECT_EQ(Neighbours(3), (std::vector<int>{4}));
    EXPECT_TRUE(m_shown.empty());
}

TEST_F(UnsavedWorkTest, TheConnectionListsShortcutMenuOffersUndoRedoAndDelete)
{
    std::vector<PopupMenuRequest> menus;
    // The command the hook gives back as the item picked, 0 for none. The hook holds it by
    // reference, so setting it before contextMenu decides what the next menu does.
    UINT nPick = 0;
    CPopupMenuHookScope menuHook{[&](const PopupMenuRequest& request)
                                 {
                                     menus.push_back(request);
                                     return nPick;
                                 }};
    auto contextMenu = [&](int nID, int x, int y)
    {
        // WM_CONTEXTMENU names the control in its first parameter and the place on the screen in
        // its second.
        m_dlg.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_dlg.GetDlgItem(nID)->m_hWnd),
                          MAKELPARAM(x, y));
        AfxPumpMessages();
    };
    auto enabled = [&]
    {
        // Separators are left out, so the indexes 0, 1 and 2 used below are Undo, Redo and Delete.
        std::vector<std::pair<std::wstring, bool>> items;
        for (const auto& item : menus.back().items)
            if (!item.bSeparator)
                items.emplace_back(item.strText, item.bEnabled);
        return items;
    };
    LoadMaps(4);
    Connect(1, 2);
    Connect(1, 3);
    SelectFrom(1);

    contextMenu(IDC_FROM, 10, 10);
    EXPECT_TRUE(menus.empty()) << "only the connection list has one";
    contextMenu(IDC_EDGES, 300, 200);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus.back().x, 300);
    EXPECT_EQ(menus.back().y, 200);
    using Items = std::vector<std::pair<std::wstring, bool>>;
    // No row is selected and nothing has been edited through the dialog, so the first three items
    // are grey. The connections made by Connect count as no step to undo.
    EXPECT_EQ(enabled(), (Items{{L"&Undo\tCtrl+Z", false},
                                {L"&Redo\tCtrl+Y", false},
                                {L"&Delete\tDel", false},
                                {L"&Neighbourhood\tCtrl+M", true},
                                {L"&Find map...\tCtrl+F", true}}));

    // The rows are 1-3 and 1-2, newest first, so row 1 is the connection to map 2 and map 3
    // remains.
    SelectRows({1});
    nPick = IDC_DELETE;
    contextMenu(IDC_EDGES, -1, -1); // from the keyboard: placed by the list
    EXPECT_EQ(enabled()[2], (std::pair<std::wstring, bool>{L"&Delete\tDel", true}));
    EXPECT_NE(menus.back().x, -1);
    EXPECT_EQ(Neighbours(1), (std::vector<int>{3}));

    nPick = ID_EDIT_UNDO;
    contextMenu(IDC_EDGES, 5, 5);
    EXPECT_EQ(enabled()[0].second, true);
    EXPECT_EQ(Neighbours(1), (std::vector<int>{2, 3}));
    nPick = ID_EDIT_REDO;
    contextMenu(IDC_EDGES, 5, 5);
    EXPECT_EQ(Neighbours(1), (std::vector<int>{3}));
}

TEST_F(UnsavedWorkTest, AFileDroppedOrNamedAtStartOpensAsOpenWould)
{
    // Of two files dropped together only the first is opened; the second brings no message
    // although no such file is expected to load.
    AfxSimulateFileDrop(&m_dlg, {AfxFileNameToWide(m_strThree), L"/ignored.ini"});
    AfxPumpMessages();
    EXPECT_EQ(m_probe.From().GetCount(), 3);
    EXPECT_EQ(Title(), L"three.ini - Quillmere");

    m_shown.clear();
    AfxSimulateFileDrop(&m_dlg, {AfxFileNameToWide(m_folder / "none.ini")});
    AfxPumpMessages();
    EXPECT_EQ(Messages(), std::vector<std::wstring>{NONE_MISSING});
    // A drop that fails keeps the world already open.
    EXPECT_EQ(m_probe.From().GetCount(), 3);

    struct Case
    {
        std::string strPath;
        std::vector<std::wstring> messages;
        // Maps in the new editor afterwards: 0 if the file could not be opened, 3 if only its
        // [Edges] section is missing, since the maps are still loaded then.
        int nMaps;
    };
    const Case cases[] = {
        {m_strThree, {}, 3},
        {m_folder / "none.ini", {NONE_MISSING}, 0},
        {std::string(QUILLMERE_EXAMPLES_DIR) + "/missing-edges.ini",
         {L"Cannot read [Edges] section."},
         3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.strPath);
        m_shown.clear();
        // A new editor for each case, as a start has no earlier world. The fixture's hooks still
        // record its message boxes.
        CEditorDlg dlg;
        CEditorDlgProbe probe(dlg);
        // Called before the window exists. The file is opened only when messages are pumped, which
        // the count of 0 right after Create confirms.
        dlg.OpenAtStart(AfxFileNameToWide(c.strPath));
        ASSERT_TRUE(dlg.Create(CEditorDlg::IDD));
        EXPECT_EQ(probe.From().GetCount(), 0) << "opened once the dialog is up";
        AfxPumpMessages();
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(probe.From().GetCount(), c.nMaps);
        dlg.DestroyWindow();
    }
}

// Random Add, Delete, undo and redo through the dialog. Every undo and redo gives back the
// lists that stood after that many steps, and the connection list shows the step's map as it
// stands; undoing everything and saving writes the bytes saved before the first edit.
class UndoPropertyTest : public UnsavedWorkTest
{
protected:
    using Lists = std::vector<std::vector<int>>;

    // A copy of the neighbours of every map slot, in their order, so that two states compare equal
    // only if the order matches as well.
    Lists ListsOf()
    {
        Lists lists;
        for (int i = 0; i < m_probe.Graph()->NodeSlotCount(); ++i)
            lists.push_back(Neighbours(i));
        return lists;
    }

    std::string SaveBytes(const std::string& strName)
    {
        m_fileAnswers.push_back(Chosen(m_folder / strName));
        Click(IDC_SAVE);
        return ReadBytes(m_folder / strName);
    }

    // The list shows the newest connection first, so the neighbours are put in reverse: for {2, 5}
    // the rows lead to 5, then 2. With no map chosen, or map 0, nothing is checked.
    void ExpectRowsShowTheFromMap()
    {
        const int nFrom = m_probe.From().GetCurSel();
        if (nFrom <= 0)
            return;
        std::vector<std::pair<int, int>> expected;
        for (int nTo : Neighbours(nFrom))
            expected.insert(expected.begin(), {nFrom, nTo});
        EXPECT_EQ(RowKeys(), expected);
    }

    // Runs the editor beside a simple model of its history: states holds the lists after each
    // step, nAt the one the editor should be at. The seed is put into failure messages so that a
    // run can be repeated. At least two map slots are needed, as pick takes a remainder by nMaps -
    // 1.
    void RunRandomEdits(unsigned nSeed, int nActions)
    {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        std::mt19937 random(nSeed);
        const int nMaps = m_probe.Graph()->NodeSlotCount();
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const std::string strBefore = SaveBytes("before.ini");
        std::vector<Lists> states = {ListsOf()};
        size_t nAt = 0;
        for (int nAction = 0; nAction < nActions; ++nAction)
        {
            // Of ten kinds, 0 and 1 undo, 2 and 3 redo, 4 to 6 add and 7 to 9 delete.
            const int nKind = pick(10);
            if (nKind < 2)
            {
                Command(ID_EDIT_UNDO);
                // An undo at the oldest state changes nothing, so the index stays at 0; the redo
                // below stops at the newest state in the same way.
                nAt -= nAt > 0 ? 1 : 0;
                ExpectRowsShowTheFromMap();
            }
            else if (nKind < 4)
            {
                Command(ID_EDIT_REDO);
                nAt += nAt + 1 < states.size() ? 1 : 0;
                ExpectRowsShowTheFromMap();
            }
            else
            {
                if (nKind < 7)
                    Add(1 + pick(nMaps - 1), 1 + pick(nMaps - 1));
                else
                {
                    // Maps are picked from 1 to nMaps - 1, so map 0 is never edited. Each row then
                    // has an even chance of being selected, and sometimes none is.
                    SelectFrom(1 + pick(nMaps - 1));
                    std::vector<int> rows;
                    for (int r = 0; r < m_probe.Edges().GetItemCount(); ++r)
                        if (pick(2) == 0)
                            rows.push_back(r);
                    SelectRows(rows);
                    Click(IDC_DELETE);
                }
                // An Add that is refused or a Delete without rows leaves the lists as they were
                // and must make no step, so the model makes none either.
                if (ListsOf() != states[nAt])
                {
                    // A new edit drops the steps that could have been redone. With 5 states and
                    // nAt 2, the list is cut to 3, the new state makes 4, and nAt becomes 3.
                    states.resize(nAt + 1);
                    states.push_back(ListsOf());
                    ++nAt;
                }
            }
            ASSERT_EQ(ListsOf(), states[nAt]) << "after action " << nAction;
        }
        // One undo more than there are steps, which is enough from any position; those to spare
        // must do nothing.
        for (size_t i = 0; i < states.size(); ++i)
            Command(ID_EDIT_UNDO);
        EXPECT_EQ(SaveBytes("after.ini"), strBefore);
    }
};

TEST_F(UndoPropertyTest, OnTheSampleWorld)
{
    for (unsigned nSeed = 1; nSeed <= 8; ++nSeed)
    {
        Open(std::string(QUILLMERE_EXAMPLES_DIR) + "/world.ini");
        ASSERT_NE(m_probe.Graph(), nullptr);
        RunRandomEdits(nSeed, 150);
        // The sample must also come back byte for byte as it is on disk, so opening and saving by
        // themselves change nothing.
        EXPECT_EQ(ReadBytes(m_folder / "after.ini"),
                  ReadBytes(std::string(QUILLMERE_EXAMPLES_DIR) + "/world.ini"));
    }
}

TEST_F(UndoPropertyTest, OnGeneratedGraphsWithAHub)
{
    for (unsigned nSeed = 1; nSeed <= 8; ++nSeed)
    {
        std::mt19937 random(nSeed * 7919);
        m_probe.History().Clear(); // the steps of the graph LoadMaps replaces
        LoadMaps(50);
        // Every third connection starts at map 1, 40 of the 120, which makes it the hub. The
        // others are random, so a pair may be drawn twice and a map may be paired with itself.
        for (int i = 0; i < 120; ++i)
            Connect(i % 3 == 0 ? 1 : static_cast<int>(random() % 50),
                    static_cast<int>(random() % 50));
        RunRandomEdits(nSeed, 150);
        m_probe.From().ResetContent();
        m_probe.To().ResetContent();
    }
}
} // namespace

namespace
{
using ShortcutKeyTest = UnsavedWorkTest;

TEST_F(ShortcutKeyTest, ControlKeysUndoRedoOpenAndSaveAndDeleteDeletesOnlyInTheList)
{
    LoadMaps(5);
    Connect(1, 2);
    Connect(1, 3);
    Connect(1, 4);
    SelectFrom(1);
    ASSERT_TRUE(AfxActivateWindow(&m_dlg));

    // Delete does nothing where there are no rows to delete.
    SelectRows({0, 2});
    // The rows stay selected while the focus is in the From list, so only the focus can keep
    // Delete from removing them.
    m_probe.From().SetFocus();
    AfxSimulateKeyPress(VK_DELETE);
    EXPECT_EQ(Neighbours(1), (std::vector<int>{2, 3, 4}));
    m_probe.Edges().SetFocus();
    AfxPumpMessages();
    AfxSimulateKeyPress(VK_DELETE);
    EXPECT_EQ(Neighbours(1), (std::vector<int>{3}));

    struct Step
    {
        UINT nKey;
        UINT nModifiers;
        std::vector<int> neighbours;
    };
    // One Delete is undone and redone in turn. Each step starts from the last one's result:
    // Ctrl+Shift+Z must redo to {3}, and Alt+Z must leave {3}, where an undo would give {2, 3, 4}.
    const Step steps[] = {
        {'Z', MOD_CONTROL, {2, 3, 4}},       {'Y', MOD_CONTROL, {3}}, {'Z', MOD_CONTROL, {2, 3, 4}},
        {'Z', MOD_CONTROL | MOD_SHIFT, {3}}, {'Z', MOD_ALT, {3}}, // no shortcut
    };
    for (const Step& step : steps)
    {
        AfxSimulateKeyPress(step.nKey, step.nModifiers);
        EXPECT_EQ(Neighbours(1), step.neighbours)
            << static_cast<char>(step.nKey) << " with modifiers " << step.nModifiers;
    }
    // The maps were loaded without a file, so the world has changes but no name yet.
    EXPECT_EQ(Title(), L"*Untitled - Quillmere");

    m_fileAnswers.push_back(Chosen(m_folder / "keys.ini"));
    AfxSimulateKeyPress('S', MOD_CONTROL);
    // The report of the save is the first message of this test, so waiting for any message is
    // enough.
    AfxPumpMessagesUntil([&] { return !m_shown.empty(); }, 2000);
    EXPECT_TRUE(std::filesystem::exists(m_folder / "keys.ini"));
    EXPECT_EQ(Title(), L"keys.ini - Quillmere");

    // The world was saved just before, so Ctrl+O goes straight to the file dialog without a
    // question.
    m_fileAnswers.push_back(Chosen(m_strThree));
    AfxSimulateKeyPress('O', MOD_CONTROL);
    AfxPumpMessagesUntil([&] { return m_probe.From().GetCount() == 3; }, 2000);
    EXPECT_EQ(Title(), L"three.ini - Quillmere");
    // One dialog for each of the two shortcuts, so no key press was handled twice.
    EXPECT_EQ(m_fileRequests.size(), 2u);
}
TEST_F(ShortcutKeyTest, TheMenuKeyAndShiftF10OpenTheConnectionListsShortcutMenu)
{
    std::vector<int> menusAt; // the control whose menu opened
    CPopupMenuHookScope menuHook{[&](const PopupMenuRequest&)
                                 {
                                     // The request does not say which control it is for, so the
                                     // focused control is noted instead.
                                     menusAt.push_back(CWnd::GetFocus()->GetDlgCtrlID());
                                     return 0u;
                                 }};
    LoadMaps(3);
    ASSERT_TRUE(AfxActivateWindow(&m_dlg));
    m_probe.Edges().SetFocus();
    AfxPumpMessages();
    AfxSimulateKeyPress(VK_APPS);
    AfxSimulateKeyPress(VK_F10, MOD_SHIFT);
    m_probe.From().SetFocus();
    AfxPumpMessages();
    // The map lists have no shortcut menu. Where none takes the release of F10, Windows goes
    // into the keyboard mode of the window menu, which Alt leaves.
    AfxSimulateKeyPresses({{VK_F10, MOD_SHIFT}, {VK_MENU, 0}});
    // Two entries, one for the menu key and one for Shift+F10 in the connection list; the press in
    // the From list must add none.
    EXPECT_EQ(menusAt, (std::vector<int>{IDC_EDGES, IDC_EDGES}));
}
} // namespace
