#include "ts_loop.h"

namespace stellacast::demo {
namespace {

constexpr int kPacketSize = 188;
constexpr quint64 kTimestampMask = (quint64(1) << 33) - 1;

int pidOf(const uchar* packet) {
    return ((packet[1] & 0x1f) << 8) | packet[2];
}
bool hasPayload(const uchar* packet) {
    return (packet[3] & 0x10) != 0;
}
bool hasAdaptation(const uchar* packet) {
    return (packet[3] & 0x20) != 0;
}

// A PES timestamp: 33 bits spread over 5 bytes with marker bits, prefix nibble kept.
void shiftPesTimestamp(uchar* at, quint64 shift) {
    quint64 value = (quint64(at[0] & 0x0e) << 29) | (quint64(at[1]) << 22) |
                    (quint64(at[2] & 0xfe) << 14) | (quint64(at[3]) << 7) | (quint64(at[4]) >> 1);
    value = (value + shift) & kTimestampMask;
    at[0] = uchar((at[0] & 0xf1) | ((value >> 29) & 0x0e));
    at[1] = uchar(value >> 22);
    at[2] = uchar(((value >> 14) & 0xfe) | 0x01);
    at[3] = uchar(value >> 7);
    at[4] = uchar(((value << 1) & 0xfe) | 0x01);
}

// The 33-bit PCR base in an adaptation field; the extension bits stay.
void shiftPcr(uchar* at, quint64 shift) {
    quint64 base = (quint64(at[0]) << 25) | (quint64(at[1]) << 17) | (quint64(at[2]) << 9) |
                   (quint64(at[3]) << 1) | (quint64(at[4]) >> 7);
    base = (base + shift) & kTimestampMask;
    at[0] = uchar(base >> 25);
    at[1] = uchar(base >> 17);
    at[2] = uchar(base >> 9);
    at[3] = uchar(base >> 1);
    at[4] = uchar((at[4] & 0x7f) | ((base & 1) << 7));
}

bool isTimedStream(uchar streamId) {
    return streamId == 0xbd || (streamId >= 0xc0 && streamId <= 0xef);
}

void rewritePacket(uchar* packet, quint64 shift, int counterShift) {
    if (hasPayload(packet))
        packet[3] = uchar((packet[3] & 0xf0) | ((packet[3] + counterShift) & 0x0f));
    int payload = 4;
    if (hasAdaptation(packet)) {
        const int length = packet[4];
        if (length >= 7 && (packet[5] & 0x10)) shiftPcr(packet + 6, shift);
        payload = 5 + length;
    }
    const bool unitStart = (packet[1] & 0x40) != 0;
    if (!unitStart || !hasPayload(packet) || payload + 19 > kPacketSize) return;
    uchar* pes = packet + payload;
    if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || !isTimedStream(pes[3])) return;
    const int flags = pes[7] >> 6;
    if (flags & 0x2) shiftPesTimestamp(pes + 9, shift);
    if (flags == 0x3) shiftPesTimestamp(pes + 14, shift);
}

}  // namespace

TsLoop::TsLoop(QList<QByteArray> segments, qint64 loopTicks)
    : m_segments(std::move(segments)), m_loopTicks(loopTicks) {
    for (const QByteArray& segment : m_segments) {
        const auto* data = reinterpret_cast<const uchar*>(segment.constData());
        for (qsizetype at = 0; at + kPacketSize <= segment.size(); at += kPacketSize)
            if (data[at] == 0x47 && hasPayload(data + at)) {
                int& advance = m_counterAdvance[pidOf(data + at)];
                advance = (advance + 1) & 0x0f;
            }
    }
}

QByteArray TsLoop::segment(qint64 sequence) const {
    const qint64 loop = sequence / count();
    QByteArray data = m_segments.at(sequence % count());
    if (loop == 0) return data;
    const quint64 shift = (quint64(loop) * quint64(m_loopTicks)) & kTimestampMask;
    auto* bytes = reinterpret_cast<uchar*>(data.data());
    for (qsizetype at = 0; at + kPacketSize <= data.size(); at += kPacketSize) {
        uchar* packet = bytes + at;
        if (packet[0] != 0x47) continue;
        const int counterShift = int((loop * m_counterAdvance.value(pidOf(packet))) & 0x0f);
        rewritePacket(packet, shift, counterShift);
    }
    return data;
}

}  // namespace stellacast::demo
