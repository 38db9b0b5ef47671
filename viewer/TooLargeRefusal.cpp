/*
 * Asks ReadableSize whether the readers would accept the size, and tells the user when not.
 */
#include "viewer/TooLargeRefusal.h"

#include "codecs/SourcePicture.h"
#include "shell/ShowMsg.h"

bool RefuseTooLarge(QSize result) {
    if (ReadableSize(result)) return false;
    ShowMsg(QStringLiteral("结果图片过大，无法完成此操作"));
    return true;
}
