#!/usr/bin/env python3
"""library_cycles.py GRAPH README: fails when the library link graph has a cycle or an arrow that
runs back up the layers.

GRAPH has a line a library: its name, its folder below the source root, then the libraries it links.
The layers are the rows of README's layout table, lowest first; a library belongs to the row naming
the longest folder its own lies in. A library may link libraries of its own row and of lower rows;
an arrow to a higher row, and a library no row holds, fail. Prints every cycle found, as the chain
of libraries that leads back to its first one, and every arrow that runs up."""
import re
import sys


def read_graph(path):
    graph, folders = {}, {}
    with open(path) as lines:
        for line in lines:
            names = line.split()
            if names:
                graph[names[0]] = names[2:]
                folders[names[0]] = names[1]
    return graph, folders


def read_layers(path):
    """The folders of each row of the README's layout table, lowest row first."""
    layers, in_table = [], False
    with open(path) as lines:
        for line in lines:
            if line.startswith("## "):
                in_table = line.strip() == "## Layout"
            elif in_table and line.startswith("|"):
                first_cell = line.split("|")[1]
                folders = re.findall(r"`([^`]+/)`", first_cell)
                if folders:
                    layers.append(folders)
    return layers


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


def layer_of(folder, layers):
    best, best_length = None, -1
    for index, row in enumerate(layers):
        for name in row:
            if folder.startswith(name) and len(name) > best_length:
                best, best_length = index, len(name)
    return best


def find_layer_faults(graph, folders, layers):
    faults = []
    layer = {library: layer_of(folders[library], layers) for library in graph}
    for library in sorted(graph):
        if layer[library] is None:
            faults.append(f"library {library} in {folders[library]} is in no row of the layout table")
            continue
        for linked in graph[library]:
            if layer.get(linked) is not None and layer[linked] > layer[library]:
                faults.append(f"upward arrow: {library} ({folders[library]}) -> {linked} ({folders[linked]})")
    return faults


def main():
    graph, folders = read_graph(sys.argv[1])
    layers = read_layers(sys.argv[2])
    if not layers:
        print("no layout table in " + sys.argv[2])
        return 1
    cycles = find_cycles(graph)
    for cycle in cycles:
        print("library cycle: " + " -> ".join(cycle))
    faults = find_layer_faults(graph, folders, layers)
    for fault in faults:
        print(fault)
    if not cycles and not faults:
        print("no library cycle, no arrow up the layers")
    return 1 if cycles or faults else 0


if __name__ == "__main__":
    sys.exit(main())
