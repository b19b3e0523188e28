/*
 * Splits a graph's track nodes into groups by the node that each one's audio finally flows into,
 * so that the groups can be processed on separate threads. Each node gets its root by following
 * destination links. Plugins are recorded in a map keyed by pointer, and the result is empty if a
 * plugin is found under two roots or in the master chain, or if any aux send, aux return or rack
 * is present. The remaining groups are ordered by an estimated cost, heaviest first.
 */
#include "daw/graph/IndependentTrackGroups.h"
#include "daw/plugins/AuxReturnPlugin.h"
#include "daw/plugins/AuxSendPlugin.h"
#include "daw/plugins/RackInstance.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace daw
{

namespace
{
    bool linksTracksOutsideTheRouting (Plugin& plugin)
    {
        // Compared against the plugin's type string; any one of these three kinds rules out
        // splitting the graph.
        const auto type = plugin.getPluginType();
        return type == AuxSendPlugin::xmlTypeName || type == AuxReturnPlugin::xmlTypeName || type == RackInstance::xmlTypeName;
    }

    /** The last node each node's audio flows into (itself when it goes to the master). */
    int rootOf (const std::vector<RenderGraph::TrackNode>& nodes, int index)
    {
        // Destinations come later in the processing order, so the walk ends; the bound keeps a
        // malformed graph from looping.
        for (size_t steps = 0; steps < nodes.size(); ++steps)
        {
            const auto next = nodes[(size_t) index].destination;

            // The walk stops at a node that sends to the master (-1), at an out-of-range index, or
            // at a node pointing to itself; in each case the current index is the root, so the
            // result is always a valid node index.
            if (next < 0 || next >= (int) nodes.size() || next == index)
                break;

            index = next;
        }

        return index;
    }

    int weightOf (const std::vector<RenderGraph::TrackNode>& nodes, const std::vector<int>& group)
    {
        // Example: one track with 3 clips, a synthesiser and two other plugins weighs 1 + 3 + 40 +
        // 4 + 4 = 52.
        constexpr int synthWeight = 40, pluginWeight = 4;
        int weight = 0;

        for (auto index : group)
        {
            auto& node = nodes[(size_t) index];
            weight += 1 + (int) node.clips.size();

            for (auto& plugin : node.plugins)
                weight += plugin->isSynth() ? synthWeight : pluginWeight;
        }

        return weight;
    }
}

std::vector<std::vector<int>> findIndependentTrackGroups (const std::vector<RenderGraph::TrackNode>& nodes,
                                                          const std::vector<Plugin::Ptr>& masterPlugins)
{
    std::map<int, std::vector<int>> byRoot;
    // Master plugins are entered first with group -1. rootOf never returns -1, so a track plugin
    // that is also in the master chain always fails the root check below.
    std::map<Plugin*, int> groupOfPlugin;

    for (auto& plugin : masterPlugins)
        groupOfPlugin[plugin.get()] = -1;

    for (int i = 0; i < (int) nodes.size(); ++i)
    {
        const auto root = rootOf (nodes, i);
        byRoot[root].push_back (i);

        for (auto& plugin : nodes[(size_t) i].plugins)
        {
            if (linksTracksOutsideTheRouting (*plugin))
                return {};

            // emplace inserts only on a plugin's first sighting; a repeat under the same root is
            // allowed, while one under a different root makes the groups share state.
            const auto [where, added] = groupOfPlugin.emplace (plugin.get(), root);

            if (! added && where->second != root)
                return {};
        }
    }

    // With a single root, every track ends in the same chain and there is nothing to split.
    if (byRoot.size() < 2)
        return {};

    std::vector<std::vector<int>> groups;

    // std::map iterates in ascending root index, and each group's indices were pushed in
    // increasing order, so graph order is kept within a group.
    for (auto& [root, members] : byRoot)
        groups.push_back (std::move (members));

    std::vector<int> weights;

    for (auto& g : groups)
        weights.push_back (weightOf (nodes, g));

    std::vector<size_t> order (groups.size());
    std::iota (order.begin(), order.end(), (size_t) 0);
    // stable_sort keeps root order among groups of equal weight, so the same graph always yields
    // the same order.
    std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b) { return weights[a] > weights[b]; });

    std::vector<std::vector<int>> sorted;

    for (auto i : order)
        sorted.push_back (std::move (groups[i]));

    return sorted;
}

} // namespace daw
