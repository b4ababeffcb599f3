// The packet cipher over packet-sized payloads (8, 322 and 2044 bytes), each payload from the
// fixed vector as the connection does it, beside the cipher library on one persistent context
// that only runs on (what `openssl speed -evp aes-256-cfb` times). Goal: 0.8x the anchor.
#include <openssl/evp.h>

#include <vector>

#include "bench/common/Ratios.h"
#include "config/BuildSettings.h"
#include "frame/net/PacketCipher.h"

namespace {

void Payload(benchmark::State& state) {
    const bool encrypt = state.range(0) != 0;
    PacketCipher cipher;
    std::vector<std::uint8_t> payload(static_cast<std::size_t>(state.range(1)), 0x5A);
    const int length = static_cast<int>(payload.size());
    for (auto _ : state) {
        if (encrypt) {
            cipher.Encrypt(payload.data(), payload.data(), length, build_settings::kCipherIv, 0);
        } else {
            cipher.Decrypt(payload.data(), payload.data(), length, build_settings::kCipherIv, 0);
        }
        benchmark::DoNotOptimize(payload.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(1));
}

void EvpAnchor(benchmark::State& state) {
    const bool encrypt = state.range(0) != 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_256_cfb128(), nullptr, build_settings::kCipherDefaultKey,
                      build_settings::kCipherIv, encrypt ? 1 : 0);
    std::vector<std::uint8_t> payload(static_cast<std::size_t>(state.range(1)), 0x5A);
    const int length = static_cast<int>(payload.size());
    int produced = 0;
    for (auto _ : state) {
        EVP_CipherUpdate(ctx, payload.data(), &produced, payload.data(), length);
        benchmark::DoNotOptimize(payload.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(state.iterations() * state.range(1));
}

void Args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"encrypt", "bytes"});
    for (int encrypt : {1, 0})
        for (int bytes : {8, 322, 2044}) b->Args({encrypt, bytes});
}
BENCHMARK(Payload)->Apply(Args);
BENCHMARK(EvpAnchor)->Apply(Args);

}  // namespace

int main(int argc, char** argv) {
    return benchratios::RunWithRatios(argc, argv, [](const std::string& name) {
        if (name.rfind("Payload/", 0) != 0) return benchratios::Pairing{};
        return benchratios::Pairing{"EvpAnchor" + name.substr(7), 0.8};
    });
}
