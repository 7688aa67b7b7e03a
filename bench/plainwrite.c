/* plainwrite LIST BLOB TARGET: writes the files of LIST (UTF-8 lines "size relative\path")
   under TARGET, taking their bytes one after another from BLOB. No archive, no decompression:
   the floor that an installer of the same files cannot go below under the same Wine. */
#include <windows.h>
#include <stdlib.h>
#include <wchar.h>

static char* ReadAll(const wchar_t* path, DWORD* size) {
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) return NULL;
    *size = GetFileSize(h, NULL);
    char* data = malloc(*size + 1);
    DWORD got = 0;
    if (!data || !ReadFile(h, data, *size, &got, NULL) || got != *size) return NULL;
    data[*size] = 0;
    CloseHandle(h);
    return data;
}

/* Every folder of the file's path, outermost first; existing ones fail harmlessly. */
static void MakeFolders(wchar_t* path) {
    for (wchar_t* p = wcschr(path + 3, L'\\'); p; p = wcschr(p + 1, L'\\')) {
        *p = 0;
        CreateDirectoryW(path, NULL);
        *p = L'\\';
    }
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    DWORD listSize = 0;
    char* list = ReadAll(argv[1], &listSize);
    HANDLE blob = CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (!list || blob == INVALID_HANDLE_VALUE) return 3;
    static char buffer[1 << 17];
    static wchar_t path[4096], lastFolder[4096];
    for (char* line = list; *line;) {
        char* end = strchr(line, '\n');
        if (end) *end = 0;
        char* space = strchr(line, ' ');
        if (space) {
            unsigned long long size = _strtoui64(line, NULL, 10);
            int n = swprintf(path, 4096, L"%ls\\", argv[3]);
            int m = MultiByteToWideChar(CP_UTF8, 0, space + 1, -1, path + n, 4096 - n);
            if (m > 1 && path[n + m - 2] == L'\r') path[n + m - 2] = 0;
            wchar_t* slash = wcsrchr(path, L'\\');
            *slash = 0;
            if (wcscmp(path, lastFolder) != 0) {
                wcscpy(lastFolder, path);
                *slash = L'\\';
                MakeFolders(path);
            }
            *slash = L'\\';
            HANDLE out = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
            if (out == INVALID_HANDLE_VALUE) return 4;
            while (size > 0) {
                DWORD want = size < sizeof buffer ? (DWORD)size : (DWORD)sizeof buffer, got = 0, written = 0;
                if (!ReadFile(blob, buffer, want, &got, NULL) || got != want) return 5;
                if (!WriteFile(out, buffer, got, &written, NULL) || written != got) return 6;
                size -= got;
            }
            CloseHandle(out);
        }
        if (!end) break;
        line = end + 1;
    }
    CloseHandle(blob);
    return 0;
}
