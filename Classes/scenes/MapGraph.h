// The world map's road graph: the map points in position order and the two-way roads between them, with
// the fewest-roads route search the party walks by.
#pragma once

#include <string>
#include <vector>

namespace tessel {
class Node;
} // namespace tessel

class MapGraph {
public:
    /// Appends a point and a fresh vertex; the point is not retained (the world map owns it).
    void addNode(tessel::Node* point);
    /// Joins the two points (found by name) both ways, in the order the roads are added; false and a
    /// log line when either is not in the graph.
    bool addEdge(tessel::Node* a, tessel::Node* b);
    /// The same by names, for the layout's road list ("7-8").
    bool addEdge(const std::string& a, const std::string& b);
    /// Fills `outRoute` with the route of fewest roads, destination first and `from` last; among routes
    /// of equal length the one through the earliest-added road wins; blocked points are never on it. An
    /// unreachable destination gives [to, from]. Empty when either point is null or not in the graph.
    void findPath(tessel::Node* from, tessel::Node* to, std::vector<tessel::Node*>& outRoute);

    /// A blocked point lies beyond the furthest position reached; it stays blocked until cleared here.
    void setBlocked(int index, bool blocked);
    bool isBlocked(int index) const;
    /// The index of the first point of that name, or -1.
    int indexOf(const std::string& name) const;
    tessel::Node* nodeAt(int index) const;
    const std::vector<int>& neighboursOf(int index) const;
    int getNodeCount() const { return _nodeCount; }
    int getVertexCount() const { return _vertexCount; }
    /// Forgets every point and road.
    void clear();

private:
    struct Vertex {
        std::vector<int> neighbours;
        bool visited = false;
        int parent = -1;
        bool blocked = false;
    };

    std::vector<tessel::Node*> _nodes;
    std::vector<Vertex> _vertices;
    int _nodeCount = 0;
    int _vertexCount = 0;
};
