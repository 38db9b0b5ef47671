/*
 * Reads rows out of an encrypted database file without the engine. PageFile seeks to each page and
 * deciphers it with a PageCipher keyed from the file's first 16 bytes. ScanPageRecords walks every
 * page number, keeps pages whose digest matched, and reads each b-tree page's cell pointer array.
 * readCell parses each cell: payload size, rowid, the local part, the overflow chain and the
 * record's header and values. Rows and index entries go to the sink, and child-to-parent page
 * links go to link.
 */
#include "store/PageRecords.h"

#include "store/PageCipher.h"

#include <QFile>

#include <cstring>

namespace {
// Only the bytes before the 48 reserved at each page's end (IV and digest) hold b-tree content.
constexpr int Usable = PageCipher::PageSize - 48;
constexpr quint8 IndexInterior = 2, TableInterior = 5, IndexLeaf = 10, TableLeaf = 13;
// The page the engine never uses: it holds the byte range of its file locks (at 1 GiB).
constexpr quint32 LockPage = (1u << 30) / PageCipher::PageSize + 1;

quint32 be(const uchar* p, int n) {
    quint32 v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// A varint at p, not reading past end; false when it runs over.
bool varint(const uchar*& p, const uchar* end, qint64& value) {
    // Seven bits per byte, high bit meaning more, and a ninth byte gives all eight: 0x81 0x00
    // reads as 128.
    quint64 v = 0;
    for (int i = 0; i < 9; ++i) {
        if (p >= end) return false;
        const uchar b = *p++;
        if (i == 8) {
            v = (v << 8) | b;
            break;
        }
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80)) break;
    }
    value = qint64(v);
    return true;
}

// Type 6 takes 8 bytes and 8 and 9 take none; from 12 up, type 19 is a 3-byte text and 18 a 3-byte
// blob.
qint64 contentSize(qint64 type) {
    static const int sizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0};
    return type < 12 ? sizes[type] : (type - 12) / 2;
}

class PageFile {
public:
    PageFile(QFile& file, const PageCipher& cipher) : file_(file), cipher_(cipher) {}
    quint32 count() const { return quint32(file_.size() / PageCipher::PageSize); }
    std::optional<QByteArray> page(quint32 number) {
        // Page 0, pages past the end and the lock page are never read; a page whose digest fails
        // also gives nothing.
        if (number < 1 || number > count() || number == LockPage) return std::nullopt;
        if (!file_.seek(qint64(number - 1) * PageCipher::PageSize)) return std::nullopt;
        return cipher_.decipher(file_.read(PageCipher::PageSize), number);
    }

private:
    QFile& file_;
    const PageCipher& cipher_;
};

// The part of a payload of `size` bytes kept on the b-tree page itself.
qint64 localSize(qint64 size, bool index) {
    // With Usable 4048, maxLocal is 4013 for a table and 989 for an index, and minLocal is 483. A
    // 5000-byte table payload keeps 483 + 4517 % 4044 = 956 bytes local, and the other 4044 fill
    // one overflow page.
    const qint64 maxLocal = index ? (Usable - 12) * 64 / 255 - 23 : Usable - 35;
    if (size <= maxLocal) return size;
    const qint64 minLocal = (Usable - 12) * 32 / 255 - 23;
    const qint64 k = minLocal + (size - minLocal) % (Usable - 4);
    return k <= maxLocal ? k : minLocal;
}

// The whole payload: the local part and the overflow chain; nothing when a page of it is lost.
std::optional<QByteArray> payload(PageFile& pages, const uchar* local, qint64 localBytes, qint64 size,
                                  quint32 overflow, QList<quint32>& chain) {
    QByteArray out(reinterpret_cast<const char*>(local), int(localBytes));
    for (quint32 steps = 0; out.size() < size; ++steps) {
        // The step bound stops a chain that cycles instead of ending at page 0.
        if (overflow == 0 || steps > pages.count()) return std::nullopt;
        chain << overflow;
        const std::optional<QByteArray> page = pages.page(overflow);
        if (!page) return std::nullopt;
        const auto* p = reinterpret_cast<const uchar*>(page->constData());
        // Each overflow page starts with the next page's number, and the last page is read only as
        // far as the size needs.
        out.append(page->constData() + 4, int(qMin<qint64>(Usable - 4, size - out.size())));
        overflow = be(p, 4);
    }
    return out;
}

// The serial types of a record, read from its header (which lies in the local part).
bool recordTypes(const QByteArray& head, QList<qint64>& types, qint64& headerSize) {
    const uchar* p = reinterpret_cast<const uchar*>(head.constData());
    const uchar* end = p + head.size();
    const uchar* start = p;
    // headerSize counts its own varint, so the types run from after it up to start + headerSize,
    // which must lie within the local part.
    if (!varint(p, end, headerSize) || headerSize > head.size() || headerSize < 1) return false;
    const uchar* headerEnd = start + headerSize;
    while (p < headerEnd) {
        qint64 t = 0;
        if (!varint(p, headerEnd, t) || t == 10 || t == 11) return false;
        types << t;
    }
    return true;
}

std::optional<QVariantList> recordValues(const QByteArray& record, const QList<qint64>& types, qint64 headerSize) {
    QVariantList values;
    qint64 at = headerSize;
    for (qint64 t : types) {
        const qint64 n = contentSize(t);
        if (at + n > record.size()) return std::nullopt;
        const auto* p = reinterpret_cast<const uchar*>(record.constData() + at);
        if (t == 0) {
            values << QVariant();
        } else if (t == 8 || t == 9) {
            // Types 8 and 9 are the integers 0 and 1 and take no content bytes.
            values << qint64(t - 8);
        } else if (t == 7) {
            quint64 bits = 0;
            for (int i = 0; i < 8; ++i)
                bits = (bits << 8) | p[i];
            double d;
            std::memcpy(&d, &bits, sizeof d);
            values << d;
        } else if (t < 7) {
            // A type 1 byte 0xFF reads as -1; type 2 bytes 0x01 0x00 read as 256.
            qint64 v = (p[0] & 0x80) ? -1 : 0; // sign-extended big-endian
            for (qint64 i = 0; i < n; ++i)
                v = qint64(quint64(v) << 8 | p[i]);
            values << v;
        } else if (t % 2 == 0) {
            values << QByteArray(reinterpret_cast<const char*>(p), int(n));
        } else {
            values << QString::fromUtf8(reinterpret_cast<const char*>(p), int(n));
        }
        at += n;
    }
    return values;
}

// One cell of a leaf or index page; false when it does not parse.
bool readCell(PageFile& pages, const QByteArray& page, int offset, quint8 type, PageRecord& record) {
    const uchar* base = reinterpret_cast<const uchar*>(page.constData());
    const uchar* p = base + offset;
    const uchar* end = base + Usable;
    if (type == IndexInterior) p += 4; // the left child's page number
    qint64 size = 0;
    if (!varint(p, end, size) || size < 1) return false;
    record.index = type != TableLeaf;
    if (!record.index && !varint(p, end, record.rowid)) return false;
    const qint64 local = localSize(size, record.index);
    // The local part, plus the 4-byte first overflow page number when the payload spills, must fit
    // inside the usable area.
    if (p + local + (local < size ? 4 : 0) > end) return false;
    qint64 headerSize = 0;
    if (!recordTypes(QByteArray(reinterpret_cast<const char*>(p), int(local)), record.types, headerSize))
        return false;
    const std::optional<QByteArray> whole =
        payload(pages, p, local, size, local < size ? be(p + local, 4) : 0, record.overflow);
    // A lost overflow page still returns true, so the record is reported with its types and chain
    // but no values.
    if (whole) record.values = recordValues(*whole, record.types, headerSize);
    if (record.index && record.values && !record.values->isEmpty()) record.rowid = record.values->last().toLongLong();
    return true;
}
} // namespace

bool IsIntegerType(qint64 serialType) {
    // Types 1 to 6 and the constants 8 and 9 are integers; 7 is a real.
    return serialType >= 1 && serialType <= 9 && serialType != 7;
}

bool IsTextType(qint64 serialType) {
    return serialType >= 13 && serialType % 2 == 1;
}

PageScan ScanPageRecords(const QString& path, const QByteArray& passphrase, int kdfIter,
                         const std::function<void(const PageRecord&)>& sink,
                         const std::function<void(quint32, quint32)>& link) {
    PageScan scan;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        scan.error = file.errorString();
        return scan;
    }
    // The salt is read before any seek, from the file's first SaltSize bytes.
    const PageCipher cipher(passphrase, file.read(PageCipher::SaltSize), kdfIter);
    PageFile pages(file, cipher);
    scan.pages = pages.count();
    for (quint32 number = 1; number <= scan.pages; ++number) {
        const std::optional<QByteArray> page = pages.page(number);
        if (!page) continue;
        ++scan.intactPages;
        const auto* p = reinterpret_cast<const uchar*>(page->constData());
        // Bytes 28 to 31 of the file header give the page count the file claims.
        if (number == 1) scan.headerPages = be(p + 28, 4);
        // The first page begins with the file header; the schema's b-tree page follows it.
        const uchar* head = p + (number == 1 ? 100 : 0);
        const quint8 type = head[0];
        if (type != IndexInterior && type != TableInterior && type != IndexLeaf && type != TableLeaf) continue;
        const bool interior = type == IndexInterior || type == TableInterior;
        // An interior page's right-most child sits at head + 8, and its pointer array follows a
        // 12-byte header instead of a leaf's 8.
        if (interior) link(be(head + 8, 4), number);
        const int cells = int(be(head + 3, 2));
        const uchar* pointers = head + (interior ? 12 : 8);
        for (int i = 0; i < cells && pointers + 2 * i + 2 <= p + Usable; ++i) {
            const int offset = int(be(pointers + 2 * i, 2));
            // Offsets count from the page's start, even on page 1. One that points into the
            // pointer array or too near the usable end is skipped.
            if (offset < pointers + 2 * cells - p || offset + 4 > Usable) continue;
            if (interior) link(be(p + offset, 4), number);
            if (type == TableInterior) continue; // its keys only divide; the rows lie below
            PageRecord record;
            record.page = number;
            if (readCell(pages, *page, offset, type, record)) sink(record);
        }
    }
    return scan;
}
