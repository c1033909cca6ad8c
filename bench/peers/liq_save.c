/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: 2026 The gorvik developers */
/* The libimagequant peer of bench/peers/palette.py: a whole process that reads a 24-bit BMP, has
 * the library choose 256 colours and map every pixel to one of them, without dithering, and
 * writes the 8-bit BMP, synced to the disk before it ends as gorvik-batch syncs its output.
 * The library shares its work out to OMP_NUM_THREADS threads (every usable core unless set).
 * Compiled by palette.py where libimagequant-dev is installed (tools/dev peers installs it).
 *   liq_save IN.bmp OUT.bmp [SPEED]    SPEED 1 (slowest) to 10 (fastest), 10 unless told */
#include <libimagequant.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int fail(const char* what, const char* file) {
    fprintf(stderr, "liq_save: %s: %s\n", file, what);
    return 1;
}

static uint32_t le32(const unsigned char* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = (unsigned char)(v >> (8 * i));
}

/* The whole file in memory, or NULL. */
static unsigned char* readAll(const char* name, size_t* size) {
    FILE* file = fopen(name, "rb");
    if (!file) return NULL;
    fseek(file, 0, SEEK_END);
    const long length = ftell(file);
    fseek(file, 0, SEEK_SET);
    unsigned char* bytes = length > 0 ? malloc((size_t)length) : NULL;
    if (bytes && fread(bytes, 1, (size_t)length, file) != (size_t)length) {
        free(bytes);
        bytes = NULL;
    }
    fclose(file);
    *size = (size_t)length;
    return bytes;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: liq_save IN.bmp OUT.bmp [SPEED]\n");
        return 2;
    }
    const int speed = argc > 3 ? atoi(argv[3]) : 10;
    size_t size = 0;
    unsigned char* bmp = readAll(argv[1], &size);
    if (!bmp || size < 54 || bmp[0] != 'B' || bmp[1] != 'M') return fail("not a BMP", argv[1]);
    const uint32_t offset = le32(bmp + 10);
    const int32_t width = (int32_t)le32(bmp + 18), signedHeight = (int32_t)le32(bmp + 22);
    const int bits = bmp[28] | bmp[29] << 8;
    const int32_t height = signedHeight < 0 ? -signedHeight : signedHeight;
    const size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
    if (bits != 24 || le32(bmp + 30) != 0 || width <= 0 || height <= 0 ||
        offset + stride * (size_t)height > size)
        return fail("not an uncompressed 24-bit BMP", argv[1]);

    /* The pixels as RGBA, top row first. */
    unsigned char* rgba = malloc((size_t)width * (size_t)height * 4);
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* row =
            bmp + offset + stride * (size_t)(signedHeight < 0 ? y : height - 1 - y);
        unsigned char* out = rgba + (size_t)y * (size_t)width * 4;
        for (int32_t x = 0; x < width; ++x) {
            out[4 * x] = row[3 * x + 2];
            out[4 * x + 1] = row[3 * x + 1];
            out[4 * x + 2] = row[3 * x];
            out[4 * x + 3] = 255;
        }
    }
    free(bmp);

    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, 256);
    liq_set_speed(attr, speed);
    liq_image* image = liq_image_create_rgba(attr, rgba, width, height, 0);
    liq_result* result = NULL;
    if (!image || liq_image_quantize(image, attr, &result) != LIQ_OK)
        return fail("quantization failed", argv[1]);
    liq_set_dithering_level(result, 0);
    const size_t outStride = ((size_t)width + 3) & ~(size_t)3;
    unsigned char* indices = malloc((size_t)width * (size_t)height);
    if (liq_write_remapped_image(result, image, indices, (size_t)width * (size_t)height) != LIQ_OK)
        return fail("remapping failed", argv[1]);
    const liq_palette* palette = liq_get_palette(result);

    /* The 8-bit BMP: headers, a table of 256 entries, the rows from the bottom up. */
    const size_t tableAt = 54, pixelsAt = tableAt + 1024;
    const size_t fileSize = pixelsAt + outStride * (size_t)height;
    unsigned char* file = calloc(1, fileSize);
    file[0] = 'B';
    file[1] = 'M';
    put32(file + 2, (uint32_t)fileSize);
    put32(file + 10, (uint32_t)pixelsAt);
    put32(file + 14, 40);
    put32(file + 18, (uint32_t)width);
    put32(file + 22, (uint32_t)height);
    file[26] = 1;
    file[28] = 8;
    put32(file + 34, (uint32_t)(outStride * (size_t)height));
    put32(file + 46, 256);
    for (unsigned i = 0; i < palette->count && i < 256; ++i) {
        file[tableAt + 4 * i] = palette->entries[i].b;
        file[tableAt + 4 * i + 1] = palette->entries[i].g;
        file[tableAt + 4 * i + 2] = palette->entries[i].r;
    }
    for (int32_t y = 0; y < height; ++y)
        memcpy(file + pixelsAt + outStride * (size_t)(height - 1 - y),
               indices + (size_t)y * (size_t)width, (size_t)width);
    FILE* out = fopen(argv[2], "wb");
    if (!out || fwrite(file, 1, fileSize, out) != fileSize || fflush(out) != 0 ||
        fsync(fileno(out)) != 0 || fclose(out) != 0)
        return fail("cannot be written", argv[2]);

    liq_result_destroy(result);
    liq_image_destroy(image);
    liq_attr_destroy(attr);
    free(file);
    free(indices);
    free(rgba);
    return 0;
}
