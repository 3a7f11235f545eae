/*
 * Wraps the tag model's frame reader for the checker. ReadFromStream must run first, as the
 * read-outs just report what m_type found. Several of them test IsFound and fall back to 0 or the
 * start offset, so callers get a usable value for a file without audio.
 */
#include "MPEGInfoClass.h"

#include "foundation/core/HelperRoutines.h"

#include <QIODevice>

TMPEGInfoClass::TMPEGInfoClass()
{
    // Set once here, so it applies to each later read.
    m_type.SearchWholeFile = true;
}

qint64 TMPEGInfoClass::ReadFromStream(QIODevice *stream, qint64 startOffset, bool hasID31)
{
    m_startOffset = qMax<qint64>(0, startOffset);
    m_type.ReadFromStream(stream, m_startOffset, hasID31, QString());
    return IsFound() ? m_type.GetFirstFramePosition() : m_startOffset;
}

quint16 TMPEGInfoClass::GetBitRate() const
{
    return IsFound() ? m_type.GetBitRate() : 0;
}

double TMPEGInfoClass::GetDuration() const
{
    return m_type.GetDuration();
}

qint64 TMPEGInfoClass::GetFrameCount() const
{
    if (!IsFound())
        return 0;
    // The header's count is passed on unchecked; the checker compares it with the scanned frames.
    if (m_type.VBR.Found)
        return m_type.VBR.Frames;
    // Otherwise an estimate from the first frame's size: 4,170,000 bytes at 417 each give 10000.
    // Tags at the end of the file are part of the span.
    const qint64 span = m_type.FileLength - m_type.GetFirstFramePosition();
    // 417 bytes: a frame of the commonest stream, 128 kbit/s at 44.1 kHz.
    return span / (m_type.Frame.Size > 0 ? m_type.Frame.Size : 417);
}

int TMPEGInfoClass::GetFrameSize() const
{
    return m_type.Frame.Size;
}

bool TMPEGInfoClass::IsVBR() const
{
    return m_type.IsVBR();
}

qint64 TMPEGInfoClass::GetAudioStart() const
{
    return IsFound() ? m_type.GetFirstFramePosition() : m_startOffset;
}

int TMPEGInfoClass::GetEmphasisID() const
{
    return IsFound() ? m_type.Frame.EmphasisID : 0;
}

QString TMPEGInfoClass::GetVersionName() const
{
    return TMPEGAudioType::VersionName(m_type.Frame.VersionID);
}

QString TMPEGInfoClass::GetLayerName() const
{
    return TMPEGAudioType::LayerName(m_type.Frame.LayerID);
}

QString TMPEGInfoClass::GetChannelModeName() const
{
    // Caps the index at 4, the last one used, for larger mode values.
    return TableText(MPEGChannelModeTexts, qMin<int>(m_type.Frame.ModeID, 4));
}

int TMPEGInfoClass::GetEncoderID() const
{
    return m_type.GetEncoderIndex();
}

QString TMPEGInfoClass::GetEncoder() const
{
    return m_type.GetEncoder();
}
