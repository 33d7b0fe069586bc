// The connection list of the From map and the Add and Delete commands, driven through the
// dialog's message map as the controls drive them.
#include "EditorFixture.h"

namespace
{
using ConnectionListTest = EditorFixture<>;
using Pairs = std::vector<std::pair<int, int>>;

TEST_F(ConnectionListTest, RebuildListsTheFromMapsConnectionsNewestFirst)
{
    LoadMaps(6);
    Connect(1, 2);
    Connect(1, 5);
    Connect(3, 1); // stored in map 1's list as 1-3
    SelectFrom(1);

    const std::vector<Row> expected = {
        {L"1", L"Map 1", L"3", L"Map 3"},
        {L"1", L"Map 1", L"5", L"Map 5"},
        {L"1", L"Map 1", L"2", L"Map 2"},
    };
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(RowKeys(), (Pairs{{1, 3}, {1, 5}, {1, 2}}));
    EXPECT_EQ(m_probe.FromIndex(), 1);

    SelectFrom(4); // no connections
    EXPECT_TRUE(Rows().empty());
}

TEST_F(ConnectionListTest, SelectionsThatDoNotRebuildLeaveTheRowsAlone)
{
    LoadMaps(4);
    Connect(1, 2);
    Connect(0, 3);
    SelectFrom(1);
    const std::vector<Row> before = Rows();
    ASSERT_EQ(before.size(), 1u);

    SelectFrom(0); // map 0 is no usable map here
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(m_probe.FromIndex(), 0);

    SelectTo(3);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(m_probe.ToIndex(), 3) << "the To change still reads the selections";

    SelectFrom(-1);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(m_probe.FromIndex(), -1);
}

TEST_F(ConnectionListTest, NothingHappensWithoutAGraph)
{
    m_probe.From().AddString(L"Map 0");
    m_probe.From().AddString(L"Map 1");
    m_probe.To().AddString(L"Map 0");
    m_probe.To().AddString(L"Map 1");
    SelectFrom(1);
    SelectTo(1);
    Click(IDC_ADD);
    Click(IDC_DELETE);
    EXPECT_EQ(m_probe.Graph(), nullptr);
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(m_shown.empty());
}

TEST_F(ConnectionListTest, AddRefusesUnusableSelectionsSilently)
{
    struct Case
    {
        int nFrom;
        int nTo;
    };
    // Map 0, nothing selected, and indices of a graph that is gone (the graph has 4 maps).
    const Case cases[] = {{0, 2}, {2, 0}, {-1, 2}, {2, -1}, {5, 2}, {2, 4}, {70000, 1}};
    for (const Case& c : cases)
    {
        LoadMaps(4);
        m_probe.FromIndex() = c.nFrom;
        m_probe.ToIndex() = c.nTo;
        Click(IDC_ADD);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Neighbours(i).empty()) << c.nFrom << "-" << c.nTo;
        EXPECT_TRUE(m_shown.empty()) << c.nFrom << "-" << c.nTo;
        m_probe.From().ResetContent();
        m_probe.To().ResetContent();
    }
}

TEST_F(ConnectionListTest, AddConnectsBothWaysAndShowsTheNewRowFirst)
{
    LoadMaps(5);
    Connect(2, 4);
    SelectFrom(2);
    SelectTo(3);
    Click(IDC_ADD);
    EXPECT_EQ(Neighbours(2), (std::vector<int>{4, 3}));
    EXPECT_EQ(Neighbours(3), (std::vector<int>{2}));
    EXPECT_EQ(RowKeys(), (Pairs{{2, 3}, {2, 4}}));
    ASSERT_FALSE(Rows().empty());
    EXPECT_EQ(Rows().front(), (Row{L"2", L"Map 2", L"3", L"Map 3"}));
    EXPECT_TRUE(m_shown.empty());

    SelectFrom(3);
    EXPECT_EQ(RowKeys(), (Pairs{{3, 2}}));
}

TEST_F(ConnectionListTest, AddOfAnExistingConnectionEitherWayShowsTheMessage)
{
    LoadMaps(4);
    SelectFrom(1);
    SelectTo(2);
    Click(IDC_ADD);
    ASSERT_TRUE(m_shown.empty());

    SelectFrom(2);
    SelectTo(1);
    const std::vector<Row> before = Rows();
    Click(IDC_ADD);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].strText, L"Edge already exist!");
    EXPECT_EQ(m_shown[0].strCaption, AfxGetAppName());
    EXPECT_EQ(m_shown[0].nType, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(Neighbours(1), (std::vector<int>{2}));
    EXPECT_EQ(Neighbours(2), (std::vector<int>{1}));
    EXPECT_EQ(Rows(), before);
}

TEST_F(ConnectionListTest, AddOfAMapToItselfMakesOneConnectionOnce)
{
    LoadMaps(3);
    SelectFrom(2);
    SelectTo(2);
    Click(IDC_ADD);
    EXPECT_EQ(Neighbours(2), (std::vector<int>{2}));
    EXPECT_EQ(Rows(), (std::vector<Row>{{L"2", L"Map 2", L"2", L"Map 2"}}));

    Click(IDC_ADD);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].strText, L"Edge already exist!");
    EXPECT_EQ(Neighbours(2), (std::vector<int>{2}));
}

TEST_F(ConnectionListTest, DeleteRemovesTheSelectedRowsAndKeepsTheOthersInOrder)
{
    LoadMaps(7);
    for (int nTo : {2, 3, 4, 5, 6})
        Connect(1, nTo);
    SelectFrom(1);
    ASSERT_EQ(RowKeys(), (Pairs{{1, 6}, {1, 5}, {1, 4}, {1, 3}, {1, 2}}));

    SelectRows({0, 2, 4});
    Click(IDC_DELETE);
    EXPECT_EQ(RowKeys(), (Pairs{{1, 5}, {1, 3}}));
    EXPECT_EQ(Rows()[0], (Row{L"1", L"Map 1", L"5", L"Map 5"}));
    EXPECT_EQ(Neighbours(1), (std::vector<int>{3, 5}));
    for (int nGone : {2, 4, 6})
        EXPECT_TRUE(Neighbours(nGone).empty()) << nGone;
    EXPECT_EQ(m_probe.Edges().GetSelectedCount(), 0u);

    Click(IDC_DELETE); // nothing selected
    EXPECT_EQ(RowKeys(), (Pairs{{1, 5}, {1, 3}}));
    EXPECT_TRUE(m_shown.empty());

    // A row above those searched past before is found again once it is selected.
    SelectRows({0});
    Click(IDC_DELETE);
    EXPECT_EQ(RowKeys(), (Pairs{{1, 3}}));
}

// The list tells the table of a run of deletions once, after the handler; rows deleted in any
// order must leave the others in their order, and the rows selected among them still selected.
TEST_F(ConnectionListTest, RowsDeletedInAnyOrderKeepTheOthersAndTheirSelection)
{
    const std::vector<std::vector<int>> sequences = {
        {0, 0, 0},       // the top, again and again
        {2, 5, 7},       // going down, past unselected rows
        {8, 3, 3, 0},    // going up
        {4, 8, 1, 6, 2}, // back and forth
    };
    for (const std::vector<int>& deletions : sequences)
    {
        LoadMaps(12);
        for (int nTo = 2; nTo < 12; ++nTo)
            Connect(1, nTo);
        SelectFrom(1);
        AfxPumpMessages();
        SelectRows({1, 4, 5, 9});
        AfxPumpMessages();
        struct Kept
        {
            std::pair<int, int> key;
            bool bSelected;
        };
        std::vector<Kept> expected;
        for (const auto& key : RowKeys())
            expected.push_back({key, false});
        for (int nRow : {1, 4, 5, 9})
            expected[static_cast<size_t>(nRow)].bSelected = true;

        for (int nRow : deletions)
        {
            ASSERT_TRUE(m_probe.Edges().DeleteItem(nRow));
            expected.erase(expected.begin() + nRow);
        }
        Pairs keys;
        for (const Kept& kept : expected)
            keys.push_back(kept.key);
        EXPECT_EQ(RowKeys(), keys) << "before the table is told";
        AfxPumpMessages();
        EXPECT_EQ(RowKeys(), keys) << "after";
        for (size_t nRow = 0; nRow < expected.size(); ++nRow)
            EXPECT_EQ(m_probe.Edges().GetItemState(static_cast<int>(nRow), LVIS_SELECTED) != 0,
                      expected[nRow].bSelected)
                << "row " << nRow << " after deleting " << testing::PrintToString(deletions);
    }
}

TEST_F(ConnectionListTest, DeleteSkipsRowsOfAGraphThatIsGone)
{
    LoadMaps(10);
    Connect(8, 9);
    Connect(8, 1);
    SelectFrom(8);
    // A smaller graph takes the old one's place; the rows stay until the next rebuild.
    m_probe.Graph() = std::make_unique<SparseGraph>(false);
    for (int i = 0; i < 9; ++i)
        m_probe.Graph()->AddNode(MapNode(i));
    Connect(8, 1);

    SelectRows({0, 1});
    Click(IDC_DELETE);
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Neighbours(8).empty()) << "the row 8-1 still names a connection of this graph";
}

TEST_F(ConnectionListTest, MapsBeyond65535KeepTheirWholeIndexInTheRowKey)
{
    LoadMaps(70001);
    Connect(65536, 70000);
    Connect(65536, 1);
    SelectFrom(65536);
    EXPECT_EQ(RowKeys(), (Pairs{{65536, 1}, {65536, 70000}}));
    EXPECT_EQ(Rows()[1], (Row{L"65536", L"Map 65536", L"70000", L"Map 70000"}));

    SelectRows({1});
    Click(IDC_DELETE);
    EXPECT_EQ(Neighbours(65536), (std::vector<int>{1}));
    EXPECT_TRUE(Neighbours(70000).empty());
    EXPECT_EQ(Neighbours(0), std::vector<int>{}) << "no cut-down index was touched";
}

TEST_F(ConnectionListTest, AMapWithoutANameShowsAnEmptyCell)
{
    LoadMaps(3);
    m_probe.Graph()->AddNode(MapNode(3)); // in the graph, not in the lists
    Connect(1, 3);
    SelectFrom(1);
    EXPECT_EQ(Rows(), (std::vector<Row>{{L"1", L"Map 1", L"3", L""}}));
}

// Every pair of map indices has a key of its own, however large, and gives it back.
TEST(RowKeyTest, EveryConnectionHasAKeyOfItsOwn)
{
    const Pairs connections = {{0, 1}, {1, 65535}, {65536, 2}, {70000, 2147483647}};
    for (auto [nFrom, nTo] : connections)
    {
        const DWORD_PTR dwKey = CEditorDlg::MakeRowKey(nFrom, nTo);
        EXPECT_EQ(CEditorDlg::RowKeyFrom(dwKey), nFrom) << nFrom << "-" << nTo;
        EXPECT_EQ(CEditorDlg::RowKeyTo(dwKey), nTo) << nFrom << "-" << nTo;
        EXPECT_NE(dwKey, CEditorDlg::MakeRowKey(nTo, nFrom)) << "the other way round";
    }
}
} // namespace
