/*
 * Makes, stores and uses an Ed25519 key pair through libsodium, and builds the byte strings that
 * are signed. A key comes from random bytes, from a seed or from a 69-byte file, whose public half
 * is worked out again when it is read. Signing and the daily seed both start from the 64 secret
 * bytes, which are wiped when a key is moved from or destroyed. The message builders fix the order
 * and width of the fields, so signer and checker must build the same bytes, and a change to a
 * builder breaks signatures made before it.
 */
#include "signing_key.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace scoreserver {

namespace {

// The key file: "KSVC", a format byte (1), the 64-byte secret key as libsodium writes it
// (its seed, then the public half).
constexpr std::string_view kMagic = "KSVC";
constexpr unsigned char kFormat = 1;
constexpr std::size_t kFileBytes = 4 + 1 + crypto_sign_SECRETKEYBYTES;

// sodium_init gives 0 the first time and 1 when it has run already, so each way into the library
// can call this first; a negative result alone is a failure.
void Sodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

std::runtime_error Failure(const std::filesystem::path& path, const std::string& what) {
    return std::runtime_error("signing key " + path.string() + ": " + what);
}

std::string SystemError() {
    return std::strerror(errno);
}

// Reads exactly `size` bytes; false at an early end.
bool ReadAll(int fd, unsigned char* into, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, into + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        // A read of 0 bytes is the end of the file; it ends the loop as an error does.
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const unsigned char* bytes, std::size_t size) {
    std::size_t put = 0;
    while (put < size) {
        ssize_t n = ::write(fd, bytes + put, size - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        put += static_cast<std::size_t>(n);
    }
    return true;
}

// Lowest byte first, whatever the machine's own order: 258 becomes 02 01 and six zero bytes.
void PutLittleEndian(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

} // namespace

SigningKey::SigningKey(SigningKey&& other) noexcept
    : secret_(other.secret_), public_(std::move(other.public_)) {
    // Moving an array of bytes copies it, so the source still holds the secret until it is wiped
    // here.
    sodium_memzero(other.secret_.data(), other.secret_.size());
}

SigningKey::~SigningKey() {
    sodium_memzero(secret_.data(), secret_.size());
}

SigningKey SigningKey::Generate() {
    Sodium();
    SigningKey key;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_keypair(pk, key.secret_.data());
    key.public_.assign(reinterpret_cast<const char*>(pk), sizeof pk);
    return key;
}

SigningKey SigningKey::FromSeed(std::string_view seed) {
    Sodium();
    if (seed.size() != crypto_sign_SEEDBYTES) throw std::invalid_argument("a seed is 32 bytes");
    SigningKey key;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_seed_keypair(pk, key.secret_.data(),
                             reinterpret_cast<const unsigned char*>(seed.data()));
    key.public_.assign(reinterpret_cast<const char*>(pk), sizeof pk);
    return key;
}

SigningKey SigningKey::LoadOrCreate(const std::filesystem::path& path) {
    Sodium();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        // Made beside its place and linked there only once written whole: a process that
        // starts meanwhile finds either no file or the whole key, and of two that make one
        // at once, the one linked first wins and the other reads it.
        SigningKey made = Generate();
        // The temporary name lies in the key's own folder, because a hard link cannot cross file
        // systems; mkstemp fills in the six X's and opens a file that did not exist.
        std::string pattern = path.string() + ".new-XXXXXX";
        int out = ::mkstemp(pattern.data());
        if (out < 0) throw Failure(path, "cannot be made: " + SystemError());
        unsigned char bytes[kFileBytes];
        std::memcpy(bytes, kMagic.data(), kMagic.size());
        bytes[4] = kFormat;
        std::memcpy(bytes + 5, made.secret_.data(), made.secret_.size());
        // Synced before the link gives it its name, so that after a power loss the name does not
        // lead to a half-written key.
        bool written =
            ::fchmod(out, 0600) == 0 && WriteAll(out, bytes, sizeof bytes) && ::fsync(out) == 0;
        sodium_memzero(bytes, sizeof bytes);
        ::close(out);
        if (!written) {
            ::unlink(pattern.c_str());
            throw Failure(path, "cannot be written: " + SystemError());
        }
        // link fails with EEXIST where rename would replace the other process's key.
        int linked = ::link(pattern.c_str(), path.c_str());
        // Kept now, because the unlink below may change errno.
        int why = errno;
        ::unlink(pattern.c_str());
        if (linked == 0) {
            // Syncs the folder so that the new name itself lasts; a path without a folder part
            // means the current one. A failure here is passed over, as the key is already in
            // place.
            int folder = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder >= 0) {
                ::fsync(folder);
                ::close(folder);
            }
            return made;
        }
        if (why != EEXIST) {
            errno = why;
            throw Failure(path, "cannot be made: " + SystemError());
        }
        // Another process linked its key first; this one drops its own and goes on with the
        // winner's.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) throw Failure(path, "cannot be read: " + SystemError());
    // Asks about the open descriptor, so what is checked is the very file that is read below, even
    // if the path changes meanwhile.
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw Failure(path, "is not a file");
    }
    // 077 covers the bits of group and others: 0640 leaves 040 and is refused, 0600 leaves 0.
    if (status.st_mode & 077) {
        ::close(fd);
        throw Failure(path, "others may read it; make it readable by its owner alone (chmod 600)");
    }
    // One byte more than a key file holds: reading it tells a longer file from a whole one.
    unsigned char bytes[kFileBytes + 1];
    bool whole = ReadAll(fd, bytes, kFileBytes);
    bool more = whole && ReadAll(fd, bytes + kFileBytes, 1);
    ::close(fd);
    SigningKey key;
    bool valid = whole && !more && std::memcmp(bytes, kMagic.data(), kMagic.size()) == 0 &&
                 bytes[4] == kFormat;
    if (valid) std::memcpy(key.secret_.data(), bytes + 5, key.secret_.size());
    sodium_memzero(bytes, sizeof bytes);
    if (!valid) throw Failure(path, "is not a signing key of korvanta-scores");
    // The public half must be the seed's: a damaged file would sign what no one can check.
    unsigned char seed[crypto_sign_SEEDBYTES], pk[crypto_sign_PUBLICKEYBYTES],
        again[crypto_sign_SECRETKEYBYTES];
    crypto_sign_ed25519_sk_to_seed(seed, key.secret_.data());
    crypto_sign_seed_keypair(pk, again, seed);
    bool same = sodium_memcmp(again, key.secret_.data(), sizeof again) == 0;
    sodium_memzero(seed, sizeof seed);
    sodium_memzero(again, sizeof again);
    if (!same) throw Failure(path, "is damaged");
    key.public_.assign(reinterpret_cast<const char*>(pk), sizeof pk);
    return key;
}

std::uint32_t SigningKey::DailySeed(std::string_view day) const {
    // The Ed25519 seed is the secret; the subkey is of this use alone (its context).
    unsigned char seed[crypto_sign_SEEDBYTES], subkey[crypto_generichash_KEYBYTES],
        digest[crypto_generichash_BYTES];
    crypto_sign_ed25519_sk_to_seed(seed, secret_.data());
    crypto_kdf_derive_from_key(subkey, sizeof subkey, 1, "kdailyrn", seed);
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(day.data()),
                       day.size(), subkey, sizeof subkey);
    // The digest's first four bytes, lowest first, so that machines of either byte order get the
    // same number: 01 02 00 00 gives 513.
    const std::uint32_t value =
        static_cast<std::uint32_t>(digest[0]) | static_cast<std::uint32_t>(digest[1]) << 8 |
        static_cast<std::uint32_t>(digest[2]) << 16 | static_cast<std::uint32_t>(digest[3]) << 24;
    sodium_memzero(seed, sizeof seed);
    sodium_memzero(subkey, sizeof subkey);
    return value;
}

std::string SigningKey::Sign(std::string_view message) const {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), secret_.data());
    return std::string(reinterpret_cast<const char*>(signature), sizeof signature);
}

bool SignatureHolds(std::string_view signature, std::string_view message,
                    std::string_view publicKey) {
    Sodium();
    // libsodium reads 64 and 32 bytes through bare pointers, so other lengths must be turned away
    // first.
    if (signature.size() != crypto_sign_BYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.data()),
               reinterpret_cast<const unsigned char*>(message.data()), message.size(),
               reinterpret_cast<const unsigned char*>(publicKey.data())) == 0;
}

// 16 bytes of text, 32 of key and twice 8 of numbers make 64; the opening text keeps this message
// from passing for a daily one.
std::string GameNumberMessage(std::string_view publicKey, std::uint64_t game,
                              std::uint64_t issued) {
    std::string message = "korvanta game 1\n";
    message += publicKey;
    PutLittleEndian(message, game);
    PutLittleEndian(message, issued);
    return message;
}

std::string DailyGameMessage(std::string_view publicKey, std::uint64_t game, std::uint64_t issued,
                             std::string_view day, std::uint32_t seed) {
    std::string message = "korvanta daily 1\n";
    message += publicKey;
    PutLittleEndian(message, game);
    PutLittleEndian(message, issued);
    message += day;
    for (int i = 0; i < 4; ++i) message += static_cast<char>((seed >> (8 * i)) & 0xff);
    return message;
}

std::string DailySubmissionMessage(const SubmissionProof& proof, std::string_view day,
                                   std::uint32_t seed) {
    return SubmissionMessage(proof) + "\n" + std::string(day) + "\n" + std::to_string(seed);
}

std::string SubmissionMessage(const SubmissionProof& proof) {
    std::string message = "korvanta submit 1\n";
    // Each text field ends with a line break, but the message does not end with one, which is why
    // DailySubmissionMessage puts a break before the day.
    for (std::string_view field : {proof.name, proof.score, proof.country, proof.p, proof.digest})
        (message += field) += '\n';
    return message + std::to_string(proof.game) + "\n" + std::to_string(proof.issued);
}

} // namespace scoreserver
