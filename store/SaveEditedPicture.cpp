#include "store/SaveEditedPicture.h"

#include "shell/FailureText.h"
#include "shell/UnitLib.h"
#include "store/PicRecord.h"
#include "store/PicTable.h"

EditedSave SaveEditedPicture(DbConnection& conn, int id, const QImage& picture, const QString& picKey,
                             const QDateTime& now) {
    EditedSave out;
    PhotoMetadata metadata;
    try {
        // The row's own picture, or its holder's for a link, is what the picture was edited from.
        if (const std::optional<PicRow> row = ReadPicRow(conn, id))
            if (const std::optional<QByteArray> stored = ReadPicData(conn, *row))
                metadata = StoredMetadata(*stored, picKey);
    } catch (const DbError& e) {
        out.error = LibraryFailureText(e, conn.path());
        return out;
    }
    const EncodedPicture encoded = EncodeEditedPicture(picture, picKey, metadata);
    if (!encoded.ok()) {
        out.error = encoded.error;
        return out;
    }
    try {
        DbTransaction transaction(conn);
        // The cipher keeps the length, so the stored bytes count as the JPEG's.
        const int changed = SavePictureData(conn, id, encoded.picData, encoded.smallPic, encoded.width,
                                            encoded.height, KiloText(encoded.picData.size()), now);
        if (changed != 1) {
            out.error = QStringLiteral("图片已不在图片库中");
            return out;
        }
        transaction.commit();
    } catch (const DbError& e) {
        out.error = LibraryFailureText(e, conn.path());
        return out;
    }
    out.thumbnail = encoded.thumbnail;
    return out;
}
