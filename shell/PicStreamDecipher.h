#pragma once
// A picture stream deciphered piece by piece, front to back, while its reader takes the plain
// bytes in order: a helper thread deciphers ahead, and a reader that catches up deciphers the next
// piece itself rather than wait, so deciphering and reading overlap.

#include "shell/DesCipher.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class PicStreamDecipher {
public:
    PicStreamDecipher(const QByteArray& cipher, const QString& keyText);
    ~PicStreamDecipher(); // stops the helper after its current piece
    PicStreamDecipher(const PicStreamDecipher&) = delete;
    PicStreamDecipher& operator=(const PicStreamDecipher&) = delete;

    qsizetype Size() const { return plain_.size(); }
    // The plain bytes; those before the last figure Arrived returned are final.
    const char* Plain() const { return plain_.constData(); }
    // Waits until more than `have` bytes from the start are plain and returns how many are;
    // returns `have` itself once all are.
    qsizetype Arrived(qsizetype have);
    // All plain bytes.
    QByteArray Whole();

private:
    bool DecipherNextPiece();
    void StopHelper();
    qsizetype ReadyBytes() const;

    const QByteArray cipher_;
    QByteArray plain_;
    char* out_; // plain_'s bytes, taken once: the threads write disjoint pieces of them
    DesCipher des_;
    int pieces_ = 0;
    std::atomic<int> nextPiece_{0};
    std::vector<char> done_;
    int readyPieces_ = 0; // pieces deciphered from the front without a gap
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::thread helper_;
};
