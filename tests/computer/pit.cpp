/*
 * Builds the inputs of the search tests: pits drawn from text, and computer players whose speed
 * and accuracy come from the tables of their level.
 */
#include "pit.h"

#include "computer/computer.h"
#include "engine/pieces.h"

void drawrows(uint8_t *spot, std::initializer_list<std::string> rows) {
    // Rows are aligned to the floor: two rows start at y 20 of 22. Each needs at least grid_width
    // characters, and cells above the drawing keep their values.
    int y = grid_height - static_cast<int>(rows.size());
    for (const std::string &row : rows) {
        for (int x = 0; x < grid_width; x++) {
            char c = row[static_cast<size_t>(x)];
            uint8_t v = 0;
            if (c >= '0' && c <= '9')
                v = static_cast<uint8_t>(c - '0');
            else if (c == 'S')
                v = 46;
            else if (c != '.')
                v = 1;
            spot[y * grid_width + x] = v;
        }
        y++;
    }
}

std::unique_ptr<PLAYER> makecomputer(int smarts, uint8_t type) {
    auto p = std::make_unique<PLAYER>();
    p->controltype = control_computer;
    p->alive = 1;
    p->computer_smarts = static_cast<int16_t>(smarts);
    p->computer_speed = cspeed[smarts];
    p->computer_accuracy = caccuracy[smarts];
    p->accstore = p->computer_accuracy;
    generatepiece(&p->active, type);
    p->px = 3;
    p->py = -2;
    return p;
}
