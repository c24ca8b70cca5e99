/* Runs private-profile calls on the Windows routines and prints what they return and what
   they leave in the file, to compare our table tests with. Built and run by hand only (see
   README.md beside it); never part of the build.

   Each input line is one case, fields separated by tabs:
     name  content  op  section  key  value-or-default  buffer-size
   content is the file before the call, or <missing>; op is G (GetPrivateProfileStringA) or
   W (WritePrivateProfileStringA); <null> passes a null pointer. Texts use the escapes \n \r \t
   \0 \\ and \xHH. Each output line: name, the result, the buffer's first result + 2 bytes (G),
   and the file after the call (or <missing>), escaped the same way. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static size_t Unescape(const char* in, char* out) {
    size_t n = 0;
    while (*in) {
        if (*in != '\\') { out[n++] = *in++; continue; }
        ++in;
        switch (*in) {
            case 'n': out[n++] = '\n'; ++in; break;
            case 'r': out[n++] = '\r'; ++in; break;
            case 't': out[n++] = '\t'; ++in; break;
            case '0': out[n++] = '\0'; ++in; break;
            case 'x': {
                char hex[3] = {in[1], in[2], 0};
                out[n++] = (char)strtol(hex, NULL, 16);
                in += 3;
                break;
            }
            default: out[n++] = *in++; break;
        }
    }
    return n;
}

static void PrintEscaped(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)text[i];
        if (c == '\n') fputs("\\n", stdout);
        else if (c == '\r') fputs("\\r", stdout);
        else if (c == '\t') fputs("\\t", stdout);
        else if (c == '\\') fputs("\\\\", stdout);
        else if (c == 0) fputs("\\0", stdout);
        else if (c < 32 || c > 126) printf("\\x%02X", c);
        else putchar(c);
    }
}

static char* Field(char** cursor) {
    char* start = *cursor;
    char* tab = strchr(start, '\t');
    if (tab) { *tab = 0; *cursor = tab + 1; } else { *cursor = start + strlen(start); }
    return start;
}

int main(int argc, char** argv) {
    char path[MAX_PATH];
    GetFullPathNameA(argc > 1 ? argv[1] : "probe.ini", MAX_PATH, path, NULL);
    static char line[65536], content[65536], section[4096], key[4096], value[4096];
    static char buffer[65536];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\r\n")] = 0;
        if (!line[0] || line[0] == '#') continue;
        char* cursor = line;
        const char* name = Field(&cursor);
        const char* rawContent = Field(&cursor);
        const char* op = Field(&cursor);
        const char* rawSection = Field(&cursor);
        const char* rawKey = Field(&cursor);
        const char* rawValue = Field(&cursor);
        const int size = atoi(Field(&cursor));

        DeleteFileA(path);
        if (strcmp(rawContent, "<missing>") != 0) {
            size_t n = Unescape(rawContent, content);
            FILE* f = fopen(path, "wb");
            fwrite(content, 1, n, f);
            fclose(f);
        }
        size_t sn = Unescape(rawSection, section); section[sn] = 0;
        size_t kn = Unescape(rawKey, key); key[kn] = 0;
        size_t vn = Unescape(rawValue, value); value[vn] = 0;
        const char* s = strcmp(rawSection, "<null>") == 0 ? NULL : section;
        const char* k = strcmp(rawKey, "<null>") == 0 ? NULL : key;
        const char* v = strcmp(rawValue, "<null>") == 0 ? NULL : value;

        printf("%s\t", name);
        if (op[0] == 'G') {
            memset(buffer, '#', sizeof buffer);
            DWORD r = GetPrivateProfileStringA(s, k, v, buffer, (DWORD)size, path);
            printf("%lu\t", (unsigned long)r);
            PrintEscaped(buffer, r + 2 <= (DWORD)size ? r + 2 : (size_t)size);
        } else {
            BOOL r = WritePrivateProfileStringA(s, k, v, path);
            printf("%d\t", r ? 1 : 0);
        }
        WritePrivateProfileStringA(NULL, NULL, NULL, path); /* flush the cache */
        putchar('\t');
        FILE* f = fopen(path, "rb");
        if (!f) {
            fputs("<missing>", stdout);
        } else {
            size_t n = fread(content, 1, sizeof content, f);
            fclose(f);
            PrintEscaped(content, n);
        }
        putchar('\n');
        fflush(stdout);
    }
    DeleteFileA(path);
    return 0;
}
