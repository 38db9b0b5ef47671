/*
 * Splits the CBC ciphertext into 64 KiB pieces that are claimed through the atomic nextPiece_
 * counter, so the helper thread and a reader never decipher the same piece. A piece needs only the
 * ciphertext block before it, so pieces finish out of order. done_ marks them, and readyPieces_,
 * under the mutex, advances over the unbroken front, waking Arrived through the condition
 * variable.
 */
#include "shell/PicStreamDecipher.h"

#include <algorithm>

namespace {
// Small enough for the reader to start early, large enough that handing over costs nothing.
constexpr qsizetype PieceBytes = 64 * 1024;
static_assert(PieceBytes % DES_BLOCK_SIZE == 0);
// Below this, a thread costs more than it saves.
constexpr qsizetype HelperBytes = 256 * 1024;
} // namespace

PicStreamDecipher::PicStreamDecipher(const QByteArray& cipher, const QString& keyText)
    : cipher_(cipher), plain_(cipher.size(), Qt::Uninitialized), out_(plain_.data()) {
    des_.KeyFromText(keyText);
    // Ceiling division: a 150 003-byte stream gives 3 pieces, the last 18 931 bytes long.
    pieces_ = int((cipher_.size() + PieceBytes - 1) / PieceBytes);
    done_.assign(size_t(pieces_), 0);
    if (cipher_.size() >= HelperBytes)
        helper_ = std::thread([this] {
            while (DecipherNextPiece()) {
            }
        });
}

PicStreamDecipher::~PicStreamDecipher() {
    StopHelper();
}

void PicStreamDecipher::StopHelper() {
    if (!helper_.joinable()) return;
    // Pushing the counter to pieces_ makes the helper's next claim fail, so it exits after the
    // piece in hand.
    nextPiece_ = pieces_; // nothing more to claim
    helper_.join();
}

bool PicStreamDecipher::DecipherNextPiece() {
    const int piece = nextPiece_.fetch_add(1);
    if (piece >= pieces_) return false;
    const qsizetype begin = qsizetype(piece) * PieceBytes;
    const qsizetype end = std::min(begin + PieceBytes, cipher_.size());
    // Only the stream's last piece can end off a block boundary: for the 150 003-byte stream the
    // blocks stop at 150 000, and the last 3 bytes go through the short-tail rule.
    const qsizetype wholeEnd = end == cipher_.size() ? end - end % DES_BLOCK_SIZE : end;
    const char* in = cipher_.constData();
    DesCipher::Block previous = begin == 0 ? des_.IV() : DesCipher::BlockAt(in + begin - DES_BLOCK_SIZE);
    des_.CbcDecipherBlocks(previous, in + begin, out_ + begin, wholeEnd - begin);
    if (wholeEnd < end) {
        // The tail follows the last whole ciphertext block; in a stream shorter than one block,
        // previous stays the IV.
        if (wholeEnd > 0) previous = DesCipher::BlockAt(in + wholeEnd - DES_BLOCK_SIZE);
        des_.CbcDecipherTail(previous, in + wholeEnd, out_ + wholeEnd, int(end - wholeEnd));
    }
    {
        std::lock_guard lock(mutex_);
        done_[size_t(piece)] = 1;
        while (readyPieces_ < pieces_ && done_[size_t(readyPieces_)])
            ++readyPieces_;
    }
    arrived_.notify_all();
    return true;
}

qsizetype PicStreamDecipher::ReadyBytes() const {
    // The last piece may be short, so the count is capped at the stream size.
    return std::min(qsizetype(readyPieces_) * PieceBytes, cipher_.size());
}

qsizetype PicStreamDecipher::Arrived(qsizetype have) {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (ReadyBytes() > have || readyPieces_ == pieces_) return ReadyBytes();
        }
        // Nothing to claim: the missing piece is in the helper's hands.
        if (!DecipherNextPiece()) {
            std::unique_lock lock(mutex_);
            arrived_.wait(lock, [&] { return ReadyBytes() > have || readyPieces_ == pieces_; });
            return ReadyBytes();
        }
    }
}

QByteArray PicStreamDecipher::Whole() {
    qsizetype have = 0;
    while (have < Size())
        have = Arrived(have);
    return plain_;
}
