/*
 * Decodes UTF-8 into UTF-16 in one forward pass over an output sized up front. ASCII runs are
 * widened sixteen bytes at a time with SSE2, or eight at a time without it. Each other sequence is
 * checked byte by byte against the ranges its lead byte allows. A sequence that breaks yields one
 * U+FFFD, and decoding resumes at the byte that broke it, so that byte is neither lost nor counted
 * twice.
 */
#include "data/services/playlist_parser/utf8_decoding.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace stellacast {

void decodeUtf8Replacing(const char* data, qsizetype size, QString& out) {
    out.resize(size);  // UTF-16 never needs more code units than UTF-8 has bytes
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* const begin = o;
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    qsizetype i = 0;
    while (i < size) {
        // Nearly all playlist text is ASCII: widen sixteen bytes at a time while it lasts.
#ifdef __SSE2__
        while (i + 16 <= size) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            // A nonzero mask means some byte has its high bit set; this block and everything after
            // it go to the slower paths below.
            if (_mm_movemask_epi8(bytes) != 0) break;
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(bytes, zero));
            o += 16;
            i += 16;
        }
#endif
        while (i + 8 <= size) {
            quint64 word;
            std::memcpy(&word, s + i, 8);
            // Each 0x80 in the mask tests the high bit of one of the eight bytes, so any non-ASCII
            // byte ends the fast run.
            if (word & 0x8080808080808080ULL) break;
            for (int k = 0; k < 8; ++k) o[k] = s[i + k];
            o += 8;
            i += 8;
        }
        if (i >= size) break;
        const unsigned char b = s[i];
        if (b < 0x80) {
            *o++ = b;
            ++i;
            continue;
        }
        int need;
        unsigned char lower = 0x80;
        unsigned char upper = 0xBF;
        char32_t cp;
        // The lead byte fixes how many continuation bytes follow and narrows the range of the
        // first one. E0 needs A0..BF (no overlong forms), F0 needs 90..BF, and F4 needs 80..8F, so
        // nothing above U+10FFFF is decoded.
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            if (b == 0xE0) lower = 0xA0;
            if (b == 0xED) upper = 0x9F;  // no encoded surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            if (b == 0xF0) lower = 0x90;
            if (b == 0xF4) upper = 0x8F;
        } else {
            *o++ = 0xFFFD;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        bool complete = true;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= size || s[j] < lower || s[j] > upper) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (s[j] & 0x3F);
            // Only the first continuation byte has a narrowed range; the later ones accept the
            // full 80..BF.
            lower = 0x80;
            upper = 0xBF;
        }
        if (!complete) {
            // The malformed prefix becomes one replacement; the offending byte starts anew.
            *o++ = 0xFFFD;
            // j is left on the byte that failed, or at the end. E2 82 41 gives one U+FFFD, then 41
            // is read again as 'A'.
            i = j;
            continue;
        }
        // Code points above the BMP become a surrogate pair. U+1F600 minus 0x10000 is 0xF600,
        // giving D800+3D = D83D and DC00+200 = DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *o++ = char16_t(0xD800 + (cp >> 10));
            *o++ = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            *o++ = char16_t(cp);
        }
        i = j;
    }
    // Multibyte sequences produce fewer code units than they have bytes, so the count written
    // never exceeds size.
    out.truncate(o - begin);
}

}  // namespace stellacast
