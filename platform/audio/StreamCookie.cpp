/*
 * Moves a stream's codec parameters between FFmpeg's AVCodecParameters and a flat run of bytes.
 * cookieOf copies the parameters out, noteTrim adds the packets that have samples to drop, and
 * serialize writes it all behind a magic number. parseCookie reads the bytes back and applyCookie
 * puts the parameters into another AVCodecParameters, leaving the trims aside. The bytes carry no
 * field names or types, so serialize and parseCookie must agree on the order and width of each
 * field.
 */
#include "StreamCookie.h"

#include <cstring>

namespace ffmpeg {

namespace {

constexpr std::uint8_t kMagic[8] = {'M', 'L', 'X', 'C', 'O', 'O', 'K', '1'};

// Appends values as their raw bytes in the machine's own byte order. The argument's type decides
// how many bytes go out, so changing a field's type changes the format. It keeps a reference to
// the vector, which must outlive it.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    template <typename T>
    void put(T value) {
        auto bytes = reinterpret_cast<const std::uint8_t*>(&value);
        out_.insert(out_.end(), bytes, bytes + sizeof value);
    }
    // A byte vector goes out as a 32-bit count followed by its bytes, the form the matching get
    // expects.
    void put(const std::vector<std::uint8_t>& bytes) {
        put<std::uint32_t>(static_cast<std::uint32_t>(bytes.size()));
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }

private:
    std::vector<std::uint8_t>& out_;
};

class Reader {
public:
    Reader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    template <typename T>
    bool get(T& value) {
        // Comparing with what is left, not adding to the offset, cannot overflow, as `offset_`
        // never passes `size_`.
        if (size_ - offset_ < sizeof value) return false;
        // The fields are packed without alignment, so the value is copied out, not read through a
        // cast pointer.
        std::memcpy(&value, bytes_ + offset_, sizeof value);
        offset_ += sizeof value;
        return true;
    }
    bool get(std::vector<std::uint8_t>& bytes) {
        std::uint32_t count = 0;
        // The count is held against the bytes left before anything is allocated for it.
        if (!get(count) || size_ - offset_ < count) return false;
        bytes.assign(bytes_ + offset_, bytes_ + offset_ + count);
        offset_ += count;
        return true;
    }
    bool atEnd() const { return offset_ == size_; }

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

}  // namespace

void noteTrim(StreamCookie& cookie, const AVPacket& packet, std::int64_t index) {
    size_t size = 0;
    const std::uint8_t* side = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &size);
    PacketTrim trim{index, 0, 0, (packet.flags & AV_PKT_FLAG_DISCARD) != 0};
    // The side data is ten bytes: two little-endian 32-bit sample counts, then two bytes of
    // reasons, which are not kept. Without it both counts stay 0.
    if (side && size >= 10) {
        trim.skipStart = AV_RL32(side);
        trim.discardEnd = AV_RL32(side + 4);
    }
    // Packets with nothing to drop get no entry, so the list is sparse and each entry has to carry
    // its packet number.
    if (trim.skipStart || trim.discardEnd || trim.discard) cookie.trims.push_back(trim);
}

StreamCookie cookieOf(const AVCodecParameters& p) {
    StreamCookie c;
    c.codec = p.codec_id;
    c.codecTag = p.codec_tag;
    c.sampleRate = p.sample_rate;
    c.channels = p.ch_layout.nb_channels;
    // A mask describes only a layout in native order. For others 0 is stored, and applyCookie then
    // goes by the channel count.
    c.channelMask = p.ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? p.ch_layout.u.mask : 0;
    c.blockAlign = p.block_align;
    c.bitsPerCodedSample = p.bits_per_coded_sample;
    c.bitsPerRawSample = p.bits_per_raw_sample;
    c.frameSize = p.frame_size;
    c.initialPadding = p.initial_padding;
    c.trailingPadding = p.trailing_padding;
    c.seekPreroll = p.seek_preroll;
    c.bitRate = p.bit_rate;
    if (p.extradata && p.extradata_size > 0)
        c.extradata.assign(p.extradata, p.extradata + p.extradata_size);
    return c;
}

std::vector<std::uint8_t> serialize(const StreamCookie& c) {
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    Writer w(out);
    // The enum is written at a fixed 32 bits, matching the integer parseCookie reads it into.
    w.put<std::int32_t>(c.codec);
    w.put(c.codecTag);
    w.put(c.sampleRate);
    w.put(c.channels);
    w.put(c.channelMask);
    w.put(c.blockAlign);
    w.put(c.bitsPerCodedSample);
    w.put(c.bitsPerRawSample);
    w.put(c.frameSize);
    w.put(c.initialPadding);
    w.put(c.trailingPadding);
    w.put(c.seekPreroll);
    w.put(c.bitRate);
    w.put(c.extradata);
    w.put<std::uint32_t>(static_cast<std::uint32_t>(c.trims.size()));
    // Written field by field, so that no struct padding gets into the bytes; the flag takes one
    // byte.
    for (const auto& t : c.trims) {
        w.put(t.packet);
        w.put(t.skipStart);
        w.put(t.discardEnd);
        w.put<std::uint8_t>(t.discard ? 1 : 0);
    }
    return out;
}

std::optional<StreamCookie> parseCookie(const std::uint8_t* bytes, std::size_t size) {
    if (!bytes || size < sizeof kMagic || std::memcmp(bytes, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    Reader r(bytes + sizeof kMagic, size - sizeof kMagic);
    StreamCookie c;
    std::int32_t codec = 0;
    std::uint32_t trimCount = 0;
    // The reads must follow serialize's order. The first one that runs short stops the chain and
    // leaves `ok` false.
    bool ok = r.get(codec) && r.get(c.codecTag) && r.get(c.sampleRate) && r.get(c.channels) &&
              r.get(c.channelMask) && r.get(c.blockAlign) && r.get(c.bitsPerCodedSample) &&
              r.get(c.bitsPerRawSample) && r.get(c.frameSize) && r.get(c.initialPadding) &&
              r.get(c.trailingPadding) && r.get(c.seekPreroll) && r.get(c.bitRate) &&
              r.get(c.extradata) && r.get(trimCount);
    // Nothing is reserved from `trimCount`: a count larger than the data can back ends the loop at
    // the first failed read, and the half-filled cookie is dropped below.
    for (std::uint32_t i = 0; ok && i < trimCount; ++i) {
        PacketTrim t{};
        std::uint8_t discard = 0;
        ok = r.get(t.packet) && r.get(t.skipStart) && r.get(t.discardEnd) && r.get(discard);
        t.discard = discard != 0;
        c.trims.push_back(t);
    }
    // Bytes left over are refused as well as missing ones.
    if (!ok || !r.atEnd()) return std::nullopt;
    c.codec = static_cast<AVCodecID>(codec);
    return c;
}

bool applyCookie(const StreamCookie& c, AVCodecParameters& p) {
    p.codec_type = AVMEDIA_TYPE_AUDIO;
    p.codec_id = c.codec;
    p.codec_tag = c.codecTag;
    p.sample_rate = c.sampleRate;
    // Frees what the old layout may own before it is overwritten, and leaves it with zero channels
    // for the comparison below.
    av_channel_layout_uninit(&p.ch_layout);
    if (c.channelMask) {
        av_channel_layout_from_mask(&p.ch_layout, c.channelMask);
    }
    // Covers both a missing mask and one that disagrees with the count: a six-channel mask beside
    // a count of 2 is replaced by the default layout for two channels.
    if (p.ch_layout.nb_channels != c.channels) {
        av_channel_layout_uninit(&p.ch_layout);
        av_channel_layout_default(&p.ch_layout, c.channels);
    }
    p.block_align = c.blockAlign;
    p.bits_per_coded_sample = c.bitsPerCodedSample;
    p.bits_per_raw_sample = c.bitsPerRawSample;
    p.frame_size = c.frameSize;
    p.initial_padding = c.initialPadding;
    p.trailing_padding = c.trailingPadding;
    p.seek_preroll = c.seekPreroll;
    p.bit_rate = c.bitRate;
    // Frees the old block and clears the pointer; with the size set to 0, the parameters stay
    // consistent if the allocation below fails.
    av_freep(&p.extradata);
    p.extradata_size = 0;
    if (!c.extradata.empty()) {
        // FFmpeg frees this block itself, so it must come from its own allocator. Its bitstream
        // readers may read past the end, hence the zeroed padding, which the size does not count.
        p.extradata = static_cast<std::uint8_t*>(
            av_mallocz(c.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        // The one failure reported here; the other parameters have already been replaced by then.
        if (!p.extradata) return false;
        std::memcpy(p.extradata, c.extradata.data(), c.extradata.size());
        p.extradata_size = static_cast<int>(c.extradata.size());
    }
    return true;
}

}  // namespace ffmpeg
