#!/usr/bin/env python3
"""Fails when the library link graph (lines of: library, then the libraries it links) has a cycle.

Prints every cycle found, as the chain of libraries that leads back to its first one."""
import sys


def read_graph(path):
    graph = {}
    with open(path) as lines:
        for line in lines:
            names = line.split()
            if names:
                graph[names[0]] = names[1:]
    return graph


def find_cycles(graph):
    cycles, state, path = [], {}, []  # state: 1 on the current path, 2 done

    def visit(library):
        state[library] = 1
        path.append(library)
        for linked in graph.get(library, []):
            if state.get(linked) == 1:
                cycles.append(path[path.index(linked):] + [linked])
            elif linked not in state:
                visit(linked)
        path.pop()
        state[library] = 2

    for library in sorted(graph):
        if library not in state:
            visit(library)
    return cycles


def main():
    cycles = find_cycles(read_graph(sys.argv[1]))
    for cycle in cycles:
        print("library cycle: " + " -> ".join(cycle))
    if not cycles:
        print("no library cycle")
    return 1 if cycles else 0


if __name__ == "__main__":
    sys.exit(main())
