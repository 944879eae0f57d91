/*
 * Brings local paths to the '/' form so that one parent routine serves both sides; a backslash in
 * a remote path stays an ordinary character.
 */
#include "sftp/TransferPaths.h"

#include "foundation/PathText.h"

namespace SFTP {

widestring LocalForm(const widestring& path)
{
    widestring local = path;
    for (WCHAR& c : local)
        if (c == u'\\')
            c = u'/';
    return local;
}

widestring RemoteParent(const widestring& path)
{
    if (path.find(u'/') == widestring::npos)
        return widestring();
    return SplitPath(path, u'/').parent;
}

widestring LocalParent(const widestring& path)
{
    return RemoteParent(LocalForm(path));
}

} // namespace SFTP
