// The averaging's planar loops for one register width: old rows split into
// planes of bytes, averaged across by byte shuffles of 16-pixel windows and
// byte multiply-adds, then down by 16-bit multiply-adds.  Each loop is held
// bit for bit against the definition in imageops.cpp.
//
// Included, after the processor target is set, by the file that compiles
// the loops for one width (imageops_avx2.cpp, imageops_ssse3.cpp); that file
// first defines `Lanes`, the register and its operations:
//   V, kBytes (16 or 32), Load, Store, Pattern (16 bytes in every half),
//   Set8/16/32, Zero, Add16/32, And, Or, Xor, Shuffle8, MaddUbs, Madd,
//   UnpackLo/Hi16/32/64, ShiftRight16<n>, ShiftLeft16<n>, SplitOrder (puts
//   the fours of a split plane in order), Windows<shared> (the windows of
//   the groups at g, one per 128-bit half) and StoreWords (new pixels from
//   the unpacked low and high lanes, in order).
// Everything here has internal linkage: each width gets its own copy.

namespace {

// Pixels 32 at a time.  Each 128-bit half of four pixels is gathered into
// [blue x4, green x4, red x4, fourth x4]; interleaving four such registers
// gives a plane's fours, put in order by SplitOrder; less 128 by xor 0x80.
void SplitPlanes(const unsigned *from, int blocks, unsigned char *blue, unsigned char *green, unsigned char *red) {
    static const signed char kGather[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    const Lanes::V gather = Lanes::Pattern(kGather), flip = Lanes::Set8(static_cast<char>(0x80));
    const std::size_t pixels = 32 * static_cast<std::size_t>(blocks), step = Lanes::kBytes;
    for (std::size_t at = 0; at < pixels; at += step) {
        const unsigned *p = from + at;
        const Lanes::V v0 = Lanes::Shuffle8(Lanes::Load(p), gather);
        const Lanes::V v1 = Lanes::Shuffle8(Lanes::Load(p + step / 4), gather);
        const Lanes::V v2 = Lanes::Shuffle8(Lanes::Load(p + step / 2), gather);
        const Lanes::V v3 = Lanes::Shuffle8(Lanes::Load(p + 3 * step / 4), gather);
        const Lanes::V low01 = Lanes::UnpackLo32(v0, v1), high01 = Lanes::UnpackHi32(v0, v1);
        const Lanes::V low23 = Lanes::UnpackLo32(v2, v3), high23 = Lanes::UnpackHi32(v2, v3);
        Lanes::Store(blue + at, Lanes::Xor(Lanes::SplitOrder(Lanes::UnpackLo64(low01, low23)), flip));
        Lanes::Store(green + at, Lanes::Xor(Lanes::SplitOrder(Lanes::UnpackHi64(low01, low23)), flip));
        Lanes::Store(red + at, Lanes::Xor(Lanes::SplitOrder(Lanes::UnpackLo64(high01, high23)), flip));
    }
}

// The groups a register holds at a time, the three planes together on the
// same shuffles and weights.  The byte multiply-add of a step is exact: its
// two weights add up to at most 256, so weight * (channel - 128) summed
// stays within -32768 and 32512, and so does the sum of steps.
template <int Steps, bool Shared>
void AcrossWindows(const unsigned char *const *planes, const WindowTaps &taps, short *const *sums) {
    const int steps = Steps > 0 ? Steps : taps.steps, groups = taps.groups, perRegister = Lanes::kBytes / 16;
    const std::size_t stepBytes = 16 * static_cast<std::size_t>(groups);
    const int *start = taps.start;
    const unsigned char *masks = taps.mask, *weights = taps.weight;
    const unsigned char *blue = planes[0], *green = planes[1], *red = planes[2];
    short *blueSums = sums[0], *greenSums = sums[1], *redSums = sums[2];
    for (int g = 0; g < groups; g += perRegister) {
        const Lanes::V b = Lanes::Windows<Shared>(blue, start, g);
        const Lanes::V gr = Lanes::Windows<Shared>(green, start, g);
        const Lanes::V r = Lanes::Windows<Shared>(red, start, g);
        Lanes::V bs = Lanes::Zero(), gs = bs, rs = bs;
        const std::size_t at = 16 * static_cast<std::size_t>(g);
        for (int s = 0; s < steps; s++) {
            const Lanes::V mask = Lanes::Load(masks + at + s * stepBytes);
            const Lanes::V weight = Lanes::Load(weights + at + s * stepBytes);
            bs = Lanes::Add16(bs, Lanes::MaddUbs(weight, Lanes::Shuffle8(b, mask)));
            gs = Lanes::Add16(gs, Lanes::MaddUbs(weight, Lanes::Shuffle8(gr, mask)));
            rs = Lanes::Add16(rs, Lanes::MaddUbs(weight, Lanes::Shuffle8(r, mask)));
        }
        const std::size_t to = 8 * static_cast<std::size_t>(g);
        Lanes::Store(blueSums + to, bs);
        Lanes::Store(greenSums + to, gs);
        Lanes::Store(redSums + to, rs);
    }
}

void AcrossAllWindows(const unsigned char *const *planes, const WindowTaps &taps, short *const *sums) {
    if (taps.shared) {
        switch (taps.steps) {
        case 1: AcrossWindows<1, true>(planes, taps, sums); return;
        case 2: AcrossWindows<2, true>(planes, taps, sums); return;
        default: AcrossWindows<0, true>(planes, taps, sums); return;
        }
    }
    switch (taps.steps) {
    case 1: AcrossWindows<1, false>(planes, taps, sums); break;
    case 2: AcrossWindows<2, false>(planes, taps, sums); break;
    default: AcrossWindows<0, false>(planes, taps, sums); break;
    }
}

// A sum s less 32768 times a weight, over rows of weights adding up to
// 256, is the definition's sum less 256 * 32768: added back with the
// rounding, each 32-bit lane holds the new channel in bits 16 to 23, moved
// to its byte by a shuffle (blue, green) or a mask (red).
template <int Steps>
void DownPlanes(const short *const *rows, const int *weight, int stepCount, std::size_t stride, int blocks,
                unsigned *out) {
    static const signed char kBlue[16] = {2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1};
    static const signed char kGreen[16] = {-1, 2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1};
    const int steps = Steps > 0 ? Steps : stepCount;
    const Lanes::V back = Lanes::Set32(256 * 32768 + 32768), red = Lanes::Set32(0x00FF0000);
    const Lanes::V blue = Lanes::Pattern(kBlue), green = Lanes::Pattern(kGreen);
    // The rows and weights held here: the stores below may alias anything.
    Lanes::V pairs[8];
    const short *row[16];
    for (int s = 0; s < steps; s++) {
        pairs[s] = Lanes::Set32(weight[2 * s] | (weight[2 * s + 1] << 16));
        row[2 * s] = rows[2 * s];
        row[2 * s + 1] = rows[2 * s + 1];
    }
    const std::size_t pixels = 16 * static_cast<std::size_t>(blocks), step = Lanes::kBytes / 2;
    for (std::size_t x = 0; x < pixels; x += step) {
        Lanes::V low = Lanes::Zero(), high = low;
        for (int p = 0; p < 3; p++) {
            const std::size_t at = p * stride + x;
            Lanes::V l = back, h = back;
            for (int s = 0; s < steps; s++) {
                const Lanes::V a = Lanes::Load(row[2 * s] + at), b = Lanes::Load(row[2 * s + 1] + at);
                l = Lanes::Add32(l, Lanes::Madd(Lanes::UnpackLo16(a, b), pairs[s]));
                h = Lanes::Add32(h, Lanes::Madd(Lanes::UnpackHi16(a, b), pairs[s]));
            }
            if (p == 0) {
                low = Lanes::Shuffle8(l, blue);
                high = Lanes::Shuffle8(h, blue);
            } else if (p == 1) {
                low = Lanes::Or(low, Lanes::Shuffle8(l, green));
                high = Lanes::Or(high, Lanes::Shuffle8(h, green));
            } else {
                low = Lanes::Or(low, Lanes::And(l, red));
                high = Lanes::Or(high, Lanes::And(h, red));
            }
        }
        Lanes::StoreWords(out + x, low, high);
    }
}

// From one old row of weight 256: (256 * s + 32768) / 65536 is (s + 128) /
// 256, or with s less 32768, (that + 32896) / 256 in 16 bits.
void DownOneRow(const short *row, std::size_t stride, int blocks, unsigned *out) {
    const Lanes::V half = Lanes::Set16(static_cast<short>(32896));
    const std::size_t pixels = 16 * static_cast<std::size_t>(blocks), step = Lanes::kBytes / 2;
    for (std::size_t x = 0; x < pixels; x += step) {
        const Lanes::V blue = Lanes::ShiftRight16<8>(Lanes::Add16(Lanes::Load(row + x), half));
        const Lanes::V green = Lanes::ShiftRight16<8>(Lanes::Add16(Lanes::Load(row + stride + x), half));
        const Lanes::V red = Lanes::ShiftRight16<8>(Lanes::Add16(Lanes::Load(row + 2 * stride + x), half));
        const Lanes::V blueGreen = Lanes::Or(blue, Lanes::ShiftLeft16<8>(green));
        Lanes::StoreWords(out + x, Lanes::UnpackLo16(blueGreen, red), Lanes::UnpackHi16(blueGreen, red));
    }
}

void DownAllPlanes(const short *const *rows, const int *weight, int steps, std::size_t stride, int blocks,
                   unsigned *out) {
    if (weight[0] == 256) return DownOneRow(rows[0], stride, blocks, out);
    switch (steps) {
    case 1: DownPlanes<1>(rows, weight, steps, stride, blocks, out); break;
    case 2: DownPlanes<2>(rows, weight, steps, stride, blocks, out); break;
    default: DownPlanes<0>(rows, weight, steps, stride, blocks, out); break;
    }
}

}  // namespace
