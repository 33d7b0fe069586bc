// A link file from arbitrary bytes: the reader, then the layout. Whatever it holds, the graph
// built must keep its invariants and name every map, and its text written without a document
// must be the document's.
#include "linkfile/LinkFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IniDocument document;
    document.Read(std::string_view(reinterpret_cast<const char*>(data), size));
    const LinkFile file = ReadLinkFile(document);
    const bool bHasGraph =
        file.status == LinkFileStatus::Complete || file.status == LinkFileStatus::NoEdges;
    if (bHasGraph != (file.pGraph != nullptr))
        std::abort();
    if (!file.pGraph)
        return 0;

    const SparseGraph& graph = *file.pGraph;
    const int nMaps = graph.NodeSlotCount();
    if (nMaps > MAX_MAP_COUNT || static_cast<int>(file.names.size()) != nMaps)
        std::abort();
    for (int i = 0; i < nMaps; ++i)
    {
        const EdgeList& edges = graph.EdgesOf(i);
        if (file.status == LinkFileStatus::NoEdges && !edges.empty())
            std::abort();
        for (const MapEdge& e : edges)
        {
            // Every stored edge names existing maps and has its twin in the other list.
            if (e.GetFrom() != i || e.GetTo() < 0 || e.GetTo() >= nMaps ||
                !graph.HasEdge(e.GetTo(), i))
                std::abort();
        }
    }

    struct StringSink final : ByteSink
    {
        bool Write(std::string_view piece) override
        {
            text += piece;
            return true;
        }
        std::string text;
    } sink;
    IniDocument written;
    WriteLinkFile(graph, file.names, written);
    if (!WriteLinkFileText(graph, file.names, sink) || sink.text != written.Write())
        std::abort();
    return 0;
}
