/*
 * Serialises a ChainResult into a flat byte string and back so that it can pass between processes.
 * Writer appends scalars as their memory image and each vector as a 64-bit count followed by its
 * elements. Reader walks the same layout with a cursor and refuses any read past the end. pack and
 * unpack must list fields in exactly the same order, and because the bytes carry no tags, both
 * sides must share the type layout and byte order.
 */
#include "transfer.h"

#include <cstring>

namespace inversion {

namespace {

class Writer {
public:
    template <class T>
    void value(const T &v)
    {
        // Copies the object's bytes as they lie in memory, so the round trip through Reader holds
        // only for trivially copyable T.
        out.append(reinterpret_cast<const char *>(&v), sizeof v);
    }
    template <class T>
    void values(const std::vector<T> &v)
    {
        value(static_cast<std::uint64_t>(v.size()));
        if (!v.empty())
            out.append(reinterpret_cast<const char *>(v.data()), v.size() * sizeof(T));
    }
    void state(const PathState &s)
    {
        value(s.start);
        values(s.nodes);
        value(s.present);
    }
    std::string out;
};

class Reader {
public:
    explicit Reader(const std::string &bytes) : in_(bytes) {}
    template <class T>
    bool value(T *v)
    {
        // Written as a subtraction so it cannot overflow, since at_ never exceeds the size.
        if (in_.size() - at_ < sizeof(T))
            return false;
        std::memcpy(v, in_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    template <class T>
    bool values(std::vector<T> *v)
    {
        std::uint64_t n;
        // Rejects a count larger than the remaining bytes allow before resizing, so a corrupt
        // count cannot cause a huge allocation; dividing avoids overflow in n * sizeof(T).
        if (!value(&n) || n > (in_.size() - at_) / sizeof(T))
            return false;
        v->resize(n);
        if (n > 0)
            std::memcpy(v->data(), in_.data() + at_, n * sizeof(T));
        at_ += n * sizeof(T);
        return true;
    }
    bool state(PathState *s) { return value(&s->start) && values(&s->nodes) && value(&s->present); }
    bool done() const { return at_ == in_.size(); }

private:
    // Only a reference is held, so the string passed in must outlive the Reader.
    const std::string &in_;
    std::size_t at_ = 0;
};

}  // namespace

std::string pack(const ChainResult &c)
{
    Writer w;
    w.value(c.chain);
    w.values(c.iteration);
    w.values(c.loglik);
    w.values(c.k);
    w.value(static_cast<std::uint64_t>(c.path.size()));
    for (const PathState &p : c.path)
        w.state(p);
    w.values(c.age);
    w.values(c.mtl);
    w.values(c.density);
    w.state(c.best);
    w.value(c.best_loglik);
    w.value(c.tried);
    w.value(c.accepted);
    w.value(c.evaluations);
    return std::move(w.out);
}

bool unpack(const std::string &bytes, ChainResult *out)
{
    Reader r(bytes);
    // Reads go into a local, so *out changes only when the whole unpack succeeds.
    ChainResult c;
    std::uint64_t paths;
    if (!r.value(&c.chain) || !r.values(&c.iteration) || !r.values(&c.loglik) || !r.values(&c.k) || !r.value(&paths)
        || paths > bytes.size())
        return false;
    // paths was bounded by the byte count above, since a genuine packed path takes more than one
    // byte, so this resize cannot be made huge.
    c.path.resize(paths);
    for (PathState &p : c.path)
        if (!r.state(&p))
            return false;
    // done() also requires every byte to be consumed, so trailing data counts as a failure.
    if (!r.values(&c.age) || !r.values(&c.mtl) || !r.values(&c.density) || !r.state(&c.best)
        || !r.value(&c.best_loglik) || !r.value(&c.tried) || !r.value(&c.accepted) || !r.value(&c.evaluations)
        || !r.done())
        return false;
    *out = std::move(c);
    return true;
}

}  // namespace inversion
