/* SPDX-License-Identifier: MIT */
/* SPDX-FileCopyrightText: 2026 The gorvik developers */
/* The least a save of a 4096 x 4096 skin can cost as a whole process: fault in 64 MiB of fresh
 * memory (the pixels at 32 bits, as the save holds them), reading the 48 MiB skin into it,
 * write the 16 MiB 8-bit file and read it back. Compiled and run by bench/peers/compare.py.
 *   memory_floor IN.bmp OUT.bmp */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static long readAll(const char* path, char* into, long most) {
    int fd = open(path, O_RDONLY);
    long total = 0, got;
    if (fd < 0) return -1;
    while (total < most && (got = read(fd, into + total, (size_t)(most - total))) > 0)
        total += got;
    close(fd);
    return total;
}

int main(int argc, char** argv) {
    const long in = 48L << 20, pixels = 64L << 20, out = 16L << 20;
    char* wide = malloc((size_t)pixels);
    if (argc != 3 || !wide) return 2;
    const long got = readAll(argv[1], wide, in + 4096);
    if (got < 0) return 1;
    memset(wide + got, 1, (size_t)(pixels - got));
    int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, wide, (size_t)out) != out || close(fd) != 0) return 1;
    if (readAll(argv[2], wide, out) != out) return 1;
    printf("%d\n", wide[0] + wide[pixels - 1]);
    return 0;
}
