#include "fake_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "textio/text_stream.h"

fake_world fake;

void reset_fake_world()
{
    fake = fake_world();
}

fake_file fake_source(int kind, const std::vector<std::string> &pieces)
{
    fake_file f;
    f.kind = kind == 3 ? SYS_CHAR : kind == 2 ? SYS_PIPE : SYS_DISK;
    f.can_step_back = kind != 1;
    for (const std::string &p : pieces) {
        if (f.kind == SYS_DISK) {
            f.data += p;
            if (!p.empty())
                f.read_limits.push_back(p.size());
        } else if (f.kind == SYS_PIPE) {
            if (!p.empty())
                f.reads.push_back(piece(p));
        } else {
            f.reads.push_back(piece(p.substr(0, TEXT_BUFSIZ - 1)));
        }
    }
    return f;
}

fake_run run_converter(void (*convert)(text_stream *, text_stream *), const fake_file &source)
{
    reset_fake_world();
    fake_file in = source, out;
    in.tag = 'i';
    out.tag = 'o';
    fake.std_files[0] = &in;
    fake.std_files[1] = &out;
    init_standard_streams();
    convert(&text_stdin, &text_stdout);
    flush_all_streams();
    return {out.out, fake.events};
}

static fake_file *file_of(sys_handle h)
{
    return reinterpret_cast<fake_file *>(h);
}

static long logged(char op, const fake_file *f, std::size_t n, long result)
{
    fake.events += op;
    fake.events += f->tag;
    fake.events += std::to_string(n) + "=" + std::to_string(result) + ";";
    return result;
}

void sys_init() {}

int sys_arguments(int argc, char **argv, char ***out)
{
    *out = argv;
    return argc;
}

sys_kind sys_std_handle(int which, sys_handle *out)
{
    fake_file *f = fake.std_files[which];
    *out = reinterpret_cast<sys_handle>(f);
    return f ? f->kind : SYS_NONE;
}

sys_kind sys_open_read(const char *name, sys_handle *out)
{
    auto it = fake.names.find(name);
    if (it == fake.names.end())
        return SYS_NONE;
    *out = reinterpret_cast<sys_handle>(it->second);
    return it->second->kind;
}

static long read_disk(fake_file *f, void *buf, std::size_t n)
{
    std::size_t number = f->requests.size() - 1;
    if (std::find(f->failing_reads.begin(), f->failing_reads.end(), number) != f->failing_reads.end())
        return SYS_FAILED;
    if (!f->read_limits.empty()) {
        n = std::min(n, f->read_limits.front());
        f->read_limits.pop_front();
    }
    n = std::min(n, f->data.size() - std::min(f->pos, f->data.size()));
    std::memcpy(buf, f->data.data() + f->pos, n);
    f->pos += n;
    return (long)n;
}

static long read_stream(fake_file *f, void *buf, std::size_t n)
{
    if (f->reads.empty())
        return 0;
    fake_read &r = f->reads.front();
    if (r.bytes.empty()) {
        long result = r.result;
        f->reads.pop_front();
        return result;
    }
    n = std::min(n, r.bytes.size());
    std::memcpy(buf, r.bytes.data(), n);
    r.bytes.erase(0, n);
    if (r.bytes.empty())
        f->reads.pop_front();
    return (long)n;
}

long sys_read(sys_handle h, void *buf, std::size_t n)
{
    fake_file *f = file_of(h);
    f->requests.push_back(n);
    return logged('r', f, n, f->kind == SYS_DISK ? read_disk(f, buf, n) : read_stream(f, buf, n));
}

long sys_write(sys_handle h, const void *buf, std::size_t n)
{
    fake_file *f = file_of(h);
    f->writes.emplace_back(static_cast<const char *>(buf), n);
    long take = (long)n;
    if (!f->write_results.empty()) {
        take = std::min(take, f->write_results.front());
        f->write_results.pop_front();
    }
    if (take > 0)
        f->out.append(static_cast<const char *>(buf), (std::size_t)take);
    return logged('w', f, n, take);
}

int sys_step_back(sys_handle h)
{
    fake_file *f = file_of(h);
    if (f->kind != SYS_DISK || !f->can_step_back || f->pos == 0)
        return (int)logged('b', f, 1, -1);
    f->pos--;
    return (int)logged('b', f, 1, 0);
}

void sys_close(sys_handle h)
{
    file_of(h)->closed++;
}

void sys_exit(int) { std::abort(); }
