/*
 * Keeps the map points and their roads in two parallel lists, where one index means the same point
 * in both, and searches them breadth first. Points must be added before the roads that name them,
 * because a road is stored as indices looked up by name. A search marks the vertices as it goes
 * and wipes the marks at its end, while the blocked flags last from one search to the next.
 */
#include "scenes/MapGraph.h"

#include <deque>

#include "2d/Node.h"
#include "base/Log.h"

void MapGraph::addNode(tessel::Node* point) {
    _nodes.push_back(point);
    _vertices.emplace_back();
    ++_nodeCount;
    ++_vertexCount;
}

bool MapGraph::addEdge(tessel::Node* a, tessel::Node* b) {
    if (!a || !b) {
        tessel::log("map graph: a road to a missing point is skipped");
        return false;
    }
    return addEdge(a->getName(), b->getName());
}

// Both ends are looked up before either list changes, so an unknown name never leaves a one-way
// road behind.
bool MapGraph::addEdge(const std::string& a, const std::string& b) {
    const int ia = indexOf(a);
    const int ib = indexOf(b);
    if (ia < 0 || ib < 0) {
        tessel::log("map graph: road '%s-%s' names a point that is not on the map; skipped", a.c_str(),
                    b.c_str());
        return false;
    }
    _vertices[size_t(ia)].neighbours.push_back(ib);
    _vertices[size_t(ib)].neighbours.push_back(ia);
    return true;
}

void MapGraph::findPath(tessel::Node* from, tessel::Node* to, std::vector<tessel::Node*>& outRoute) {
    outRoute.clear();
    if (!from || !to) {
        return;
    }
    const int s = indexOf(from->getName());
    const int t = indexOf(to->getName());
    if (s < 0 || t < 0) {
        tessel::log("map graph: no route between '%s' and '%s', a point is not on the map",
                    from->getName().c_str(), to->getName().c_str());
        return;
    }

    bool found = false;
    std::deque<int> queue{s};
    while (!queue.empty()) {
        const int v = queue.front();
        queue.pop_front();
        Vertex& vertex = _vertices[size_t(v)];
        // A point can be queued by several neighbours before its turn; expanding it again adds nothing.
        if (vertex.visited) {
            continue;
        }
        if (_nodes[size_t(v)]->getName() == to->getName()) {
            vertex.visited = true;
            found = true;
            break;
        }
        for (int w : vertex.neighbours) {
            Vertex& next = _vertices[size_t(w)];
            // Only a point about to be entered is tested, so a route may start on a blocked point
            // but never leads into one.
            if (!next.visited && !next.blocked) {
                // The first finder stays the parent. Points leave the queue in order of distance,
                // so that parent lies on a shortest route.
                if (next.parent == -1) {
                    next.parent = v;
                }
                queue.push_back(w);
            }
        }
        vertex.visited = true;
    }

    outRoute.push_back(to);
    if (found) {
        // Parents lead back from the destination: with roads 0-1 and 1-2, a search from 0 to 2
        // adds point 1 here and gives [2, 1, 0].
        for (int i = _vertices[size_t(t)].parent; i != s && i != -1; i = _vertices[size_t(i)].parent) {
            outRoute.push_back(_nodes[size_t(i)]);
        }
    }
    outRoute.push_back(from);

    // Marks left behind would make the next search skip points or follow old parents.
    for (Vertex& vertex : _vertices) {
        vertex.visited = false;
        vertex.parent = -1;
    }
}

void MapGraph::setBlocked(int index, bool blocked) {
    if (index >= 0 && index < _vertexCount) {
        _vertices[size_t(index)].blocked = blocked;
    }
}

bool MapGraph::isBlocked(int index) const {
    return index >= 0 && index < _vertexCount && _vertices[size_t(index)].blocked;
}

int MapGraph::indexOf(const std::string& name) const {
    for (size_t i = 0; i < _nodes.size(); ++i) {
        if (_nodes[i] && _nodes[i]->getName() == name) {
            return int(i);
        }
    }
    return -1;
}

tessel::Node* MapGraph::nodeAt(int index) const {
    return index >= 0 && index < _nodeCount ? _nodes[size_t(index)] : nullptr;
}

const std::vector<int>& MapGraph::neighboursOf(int index) const {
    // Static, so the reference returned for a bad index stays valid.
    static const std::vector<int> kNone;
    return index >= 0 && index < _vertexCount ? _vertices[size_t(index)].neighbours : kNone;
}

void MapGraph::clear() {
    _nodes.clear();
    _vertices.clear();
    _nodeCount = 0;
    _vertexCount = 0;
}
