// The hub against an emulated mouse: velqor-studio-emulated --emulate MODEL[:cable]
// MODEL is a model number (1 to 11) or a display name such as KX-J.

#include "app/shell/Application.h"
#include "emulator/EmulatedCableMouse.h"
#include "emulator/FakeHidBackend.h"
#include "model/ModelTable.h"

#include <QString>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace velqor;

const ModelDescriptor* ModelNamed(const QString& text) {
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (isNumber) {
        return ModelByNumber(number);
    }
    for (const ModelDescriptor& model : kModelTable) {
        if (text.compare(QString::fromUtf8(model.displayName.data(),
                                           static_cast<qsizetype>(model.displayName.size())),
                         Qt::CaseInsensitive) == 0) {
            return &model;
        }
    }
    return nullptr;
}

int Usage() {
    std::fprintf(stderr, "usage: velqor-studio-emulated --emulate MODEL[:cable]\n"
                         "MODEL: 1 to 11 or a display name (KX-A … KX-L)\n");
    return 64;
}

} // namespace

int main(int argc, char* argv[]) {
    const ModelDescriptor* model = nullptr;
    std::vector<char*> hubArguments{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--emulate") == 0 && i + 1 < argc) {
            const QString choice = QString::fromLocal8Bit(argv[++i]);
            const QString link = choice.section(QLatin1Char(':'), 1);
            if (!link.isEmpty() && link != QLatin1String("cable")) {
                std::fprintf(stderr, "only the cable link is emulated\n");
                return Usage();
            }
            model = ModelNamed(choice.section(QLatin1Char(':'), 0, 0));
            if (model == nullptr) {
                return Usage();
            }
        } else {
            hubArguments.push_back(argv[i]);
        }
    }
    if (model == nullptr) {
        return Usage();
    }
    hubArguments.push_back(nullptr);

    std::unique_ptr<emulator::EmulatedCableMouse> mouse;
    auto makeBackends = [&] {
        auto backend = std::make_shared<emulator::FakeHidBackend>();
        mouse = std::make_unique<emulator::EmulatedCableMouse>(backend, *model);
        mouse->Plug();
        return DeviceBackends{backend, nullptr};
    };
    return RunApplication(static_cast<int>(hubArguments.size()) - 1, hubArguments.data(),
                          makeBackends);
}
