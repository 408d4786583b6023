// For bench/longfile.bench.sh, the peer: a plain program on libavformat and libavcodec
// that opens a file and, for each target (seconds), seeks there and decodes its first
// frame, as a player built on those libraries would. Prints "open_ms seek_ms...".
// libavformat's own seek is not sample-exact in most MP3s (it goes by the Xing table or
// the average rate); it is the speed to compare with.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double msSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
        .count();
}

// Reads and decodes until the first frame comes out.
bool firstFrame(AVFormatContext* format, int stream, AVCodecContext* codec, AVPacket* packet,
                AVFrame* frame) {
    while (av_read_frame(format, packet) >= 0) {
        bool ours = packet->stream_index == stream;
        if (ours) avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        if (ours && avcodec_receive_frame(codec, frame) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [SECONDS...]\n", argv[0]);
        return 2;
    }
    av_log_set_level(AV_LOG_QUIET);
    // As the player's: the median of three opens after a first; the last one seeks.
    double opens[3];
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    int stream = -1;
    for (int i = -1; i < 3; ++i) {
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        auto start = std::chrono::steady_clock::now();
        if (avformat_open_input(&format, argv[1], nullptr, nullptr) < 0) return 1;
        if (avformat_find_stream_info(format, nullptr) < 0) return 1;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (stream < 0) return 1;
        const AVCodecParameters* p = format->streams[stream]->codecpar;
        codec = avcodec_alloc_context3(avcodec_find_decoder(p->codec_id));
        avcodec_parameters_to_context(codec, p);
        if (avcodec_open2(codec, nullptr, nullptr) < 0) return 1;
        if (i >= 0) opens[i] = msSince(start);
    }
    std::sort(opens, opens + 3);
    std::printf("%.1f", opens[1]);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    for (int i = 2; i < argc; ++i) {
        auto t = std::chrono::steady_clock::now();
        int64_t target = std::atoll(argv[i]) * int64_t(AV_TIME_BASE);
        bool ok = avformat_seek_file(format, -1, INT64_MIN, target, target, 0) >= 0;
        avcodec_flush_buffers(codec);
        ok = ok && firstFrame(format, stream, codec, packet, frame);
        std::printf(ok ? " %.1f" : " nan", msSince(t));
    }
    std::printf("\n");
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return 0;
}
