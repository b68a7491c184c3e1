/*
 * Runs the same work on several threads, each opening its own connection before it meets the
 * others at the barrier, and counts those that end in an exception.
 */
#include "Terminais.h"

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace testsupport {

int EmTerminais(const BancoTeste& banco, int terminais, const QString& prefixoConexao,
                const std::function<void(int n, plat::Conexao& c, Largada& largada)>& trabalho)
{
    Largada largada(terminais);
    std::atomic<int> erros{0};
    std::vector<std::thread> threads;
    threads.reserve(terminais);
    for (int n = 0; n < terminais; ++n)
        threads.emplace_back([&, n] {
            try {
                auto c = banco.novaConexao(QStringLiteral("%1_%2").arg(prefixoConexao).arg(n));
                largada.arrive_and_wait();
                trabalho(n, *c, largada);
            } catch (const std::exception& e) {
                ++erros;
                std::fprintf(stderr, "terminal %d: %s\n", n, e.what());
                // Also lowers the number the barrier expects in later rounds; without it the
                // remaining threads would wait forever.
                largada.arrive_and_drop();
            }
        });
    for (auto& t : threads)
        t.join();
    return erros.load();
}

}  // namespace testsupport
