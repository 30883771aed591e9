// The binary form of chains, shared by checkpoints and the transfer of
// chains between MPI processes: fixed-width little-endian fields, whatever
// the machine, so that a checkpoint written on one machine continues on
// another. Integers are 64 bits (two's complement), reals IEEE 754 doubles
// by their bit pattern, flags one byte, sizes 64-bit counts.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace inversion {

class BinaryWriter {
public:
    void u64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            out_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
    void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
    void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
    void flag(bool v) { out_.push_back(v ? 1 : 0); }
    void bytes(std::string_view v)
    {
        u64(v.size());
        out_.append(v);
    }
    void reals(const std::vector<double> &v)
    {
        u64(v.size());
        for (double x : v)
            f64(x);
    }
    template <class Int>
    void integers(const std::vector<Int> &v)
    {
        u64(v.size());
        for (Int x : v)
            i64(static_cast<std::int64_t>(x));
    }
    const std::string &text() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Reads what BinaryWriter wrote. Every read checks that the bytes are there
// and that a count is no larger than the bytes left could hold; after the
// first failure every read fails, so a caller may read a whole record and
// test ok() once.
class BinaryReader {
public:
    explicit BinaryReader(std::string_view in) : in_(in) {}

    bool u64(std::uint64_t *v)
    {
        if (!ok_ || in_.size() - at_ < 8)
            return ok_ = false;
        std::uint64_t x = 0;
        for (int i = 0; i < 8; ++i)
            x |= static_cast<std::uint64_t>(static_cast<unsigned char>(in_[at_ + i])) << (8 * i);
        at_ += 8;
        *v = x;
        return true;
    }
    bool i64(std::int64_t *v)
    {
        std::uint64_t x = 0;
        if (!u64(&x))
            return false;
        *v = static_cast<std::int64_t>(x);
        return true;
    }
    template <class Int>
    bool integer(Int *v)
    {
        std::int64_t x = 0;
        if (!i64(&x))
            return false;
        *v = static_cast<Int>(x);
        return true;
    }
    bool f64(double *v)
    {
        std::uint64_t x = 0;
        if (!u64(&x))
            return false;
        *v = std::bit_cast<double>(x);
        return true;
    }
    bool flag(bool *v)
    {
        if (!ok_ || at_ >= in_.size() || static_cast<unsigned char>(in_[at_]) > 1)
            return ok_ = false;
        *v = in_[at_++] == 1;
        return true;
    }
    // A count of items of at least min_bytes each.
    bool count(std::uint64_t *n, std::size_t min_bytes)
    {
        if (!u64(n))
            return false;
        if (*n > (in_.size() - at_) / min_bytes)
            return ok_ = false;
        return true;
    }
    bool bytes(std::string *v)
    {
        std::uint64_t n = 0;
        if (!count(&n, 1))
            return false;
        v->assign(in_.substr(at_, n));
        at_ += n;
        return true;
    }
    bool reals(std::vector<double> *v)
    {
        std::uint64_t n = 0;
        if (!count(&n, 8))
            return false;
        v->resize(n);
        for (double &x : *v)
            f64(&x);
        return ok_;
    }
    template <class Int>
    bool integers(std::vector<Int> *v)
    {
        std::uint64_t n = 0;
        if (!count(&n, 8))
            return false;
        v->resize(n);
        for (Int &x : *v)
            integer(&x);
        return ok_;
    }
    bool ok() const { return ok_; }
    bool done() const { return ok_ && at_ == in_.size(); }

private:
    std::string_view in_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace inversion
