/*
 * Forms remote paths purely as text, without asking the server, so ".." drops the component before
 * it even where that is a symbolic link.
 */
#include "dravo/interpreter/RemotePath.h"

#include "dravo/interpreter/InterpreterText.h"
#include "foundation/PathText.h"

#include <vector>

widestring ResolveAgainst(const widestring& directory, const widestring& path)
{
    if (path.empty())
        return directory;
    if (path[0] == u'/')
        return path;
    return JoinPath(directory, path, u'/');
}

widestring NormalizeAbsolutePath(const widestring& path)
{
    if (path.empty() || path[0] != u'/')
        return path;
    std::vector<widestring> kept;
    // For example "/a//b/../c/" keeps a, adds b, drops it again at "..", and keeps c, giving
    // "/a/c"; "/../x" gives "/x".
    for (const widestring& component : SplitList(path, u'/')) {
        if (component.empty() || component == u".")
            continue;
        if (component == u"..") {
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(component);
    }
    return Concat(u"/", JoinList(kept, u'/'));
}
