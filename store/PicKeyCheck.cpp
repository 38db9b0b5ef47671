/*
 * Tries the key on at most three thumbnails of unlinked rows, lowest ID first, and accepts it when
 * one gives a readable JPEG header or none exist.
 */
#include "store/PicKeyCheck.h"

#include "codecs/JpegCodec.h"
#include "shell/UnitLib.h"
#include "store/DbQuery.h"

bool PicKeyFitsLibrary(DbConnection& conn, const QString& picKey) {
    DbQuery holders(conn, QStringLiteral("SELECT SmallPic FROM Pic WHERE ifnull(LinkID, 0) = 0"
                                         " AND length(SmallPic) > 0 ORDER BY ID LIMIT 3"));
    bool any = false;
    while (holders.next()) {
        any = true;
        if (ReadJpegHeader(DecryptPicStream(holders.bytes(0), picKey)).ok()) return true;
    }
    return !any;
}
