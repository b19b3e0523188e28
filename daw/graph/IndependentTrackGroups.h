#pragma once

#include "daw/graph/RenderGraph.h"

#include <vector>

namespace daw
{

/** A graph's track nodes split into groups that share nothing while a block is processed: a
    group is a track with every track routed into it, directly or through others, so no node
    reads what a node of another group writes. Within a group the indices keep the graph's order
    (sources before the tracks they feed). Heaviest groups first (synthesisers, then plugins, then
    tracks), so that threads taking groups in this order finish close together.

    Empty when the graph must be processed in one piece: fewer than two groups, a plugin that
    passes audio between tracks outside the routing (aux sends and returns), a rack (its plugins
    are shared by every instance of its type), or a plugin that appears in two groups or in the
    master chain. */
std::vector<std::vector<int>> findIndependentTrackGroups (const std::vector<RenderGraph::TrackNode>& nodes,
                                                          const std::vector<Plugin::Ptr>& masterPlugins);

} // namespace daw
