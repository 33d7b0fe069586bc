/*
 * Records the edge changes of a graph between BeginStep and EndStep and replays them backwards or
 * forwards. The open step collects in m_Pending; EndStep moves it into m_Steps, where m_nApplied
 * divides done steps from redoable ones. Undo and Redo move that boundary and refuse while a step
 * is open.
 */
#include "history/EditHistory.h"

#include <utility>

EditHistory::~EditHistory()
{
    Clear();
}

void EditHistory::BeginStep(SparseGraph& graph)
{
    if (m_pRecording != nullptr)
        return;
    m_pRecording = &graph;
    m_Pending.clear();
    graph.SetChangeLog(&m_Pending);
}

void EditHistory::EndStep(int nTag)
{
    if (m_pRecording == nullptr)
        return;
    m_pRecording->SetChangeLog(nullptr);
    m_pRecording = nullptr;
    if (m_Pending.empty())
        return;
    m_Steps.resize(m_nApplied);
    // Saved at 3, undone to 1, then edited: the saved state went with the dropped steps, and a
    // later count of 3 must not pass for it.
    if (m_nSaved > static_cast<long long>(m_nApplied))
        m_nSaved = -1;
    m_Steps.push_back(Step{std::move(m_Pending), nTag});
    m_Pending = {};
    ++m_nApplied;
}

bool EditHistory::Undo(SparseGraph& graph, int* pTag)
{
    if (!CanUndo() || m_pRecording != nullptr)
        return false;
    // Changes are reversed last to first, since each position holds only for the list as that
    // change left it.
    const Step& step = m_Steps[--m_nApplied];
    for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it)
    {
        if (it->bInserted)
            graph.RemoveEdgeAt(it->edge.GetFrom(), it->nPosition);
        else
            graph.InsertEdgeAt(it->edge, it->nPosition);
    }
    if (pTag != nullptr)
        *pTag = step.nTag;
    return true;
}

bool EditHistory::Redo(SparseGraph& graph, int* pTag)
{
    if (!CanRedo() || m_pRecording != nullptr)
        return false;
    const Step& step = m_Steps[m_nApplied++];
    for (const EdgeChange& change : step.changes)
    {
        if (change.bInserted)
            graph.InsertEdgeAt(change.edge, change.nPosition);
        else
            graph.RemoveEdgeAt(change.edge.GetFrom(), change.nPosition);
    }
    if (pTag != nullptr)
        *pTag = step.nTag;
    return true;
}

void EditHistory::Clear()
{
    // Detached first, or the graph would keep a pointer to m_Pending after the destructor.
    if (m_pRecording != nullptr)
        m_pRecording->SetChangeLog(nullptr);
    m_pRecording = nullptr;
    m_Pending.clear();
    m_Steps.clear();
    m_nApplied = 0;
    m_nSaved = 0;
}
