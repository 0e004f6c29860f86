// Country ids of the middleware and their three-letter codes, searched from the first row: some
// ids have two rows (the first wins) and some codes stand for more than one id.
#include <string.h>

#include "alg_dbc_config.h"

// Turns a numeric country id into three letters by scanning a constant table from the top and
// stopping at the first row whose id is equal. The result goes into a four-byte buffer that the
// caller owns. The table is only read and nothing is kept between calls, so one lookup never
// affects another.
struct alg_country_row {
    // Three letters plus the terminating zero of the literal; a longer code would not compile.
    char code[4];
    // One byte is enough because the highest id in the table is 252; an id above 255 would need a
    // wider field here.
    uint8_t id;
};

// The rows are not in id order (33 comes after 52), so neither indexing by id nor a binary search
// would work. Row order matters where an id repeats with different codes: 18 is listed as RUM and
// then ROU, so it gives RUM, while ROU is also reached through id 57. Put a new row for an
// existing id below the old one unless its code should take over.
static const alg_country_row k_country_table[] = {
    {"AUS", 0}, {"AUT", 1}, {"BEL", 2}, {"BGR", 3}, {"HRV", 4}, {"CZE", 5}, {"DNK", 6}, {"FIN", 7},
    {"FRA", 8}, {"DEU", 9}, {"GRC", 10}, {"HUN", 11}, {"ITA", 12}, {"LUX", 13}, {"NLD", 14}, {"NOR", 15},
    {"POL", 16}, {"PRT", 17}, {"RUM", 18}, {"ROU", 18}, {"RUS", 19}, {"SRB", 20}, {"SVN", 21}, {"ESP", 22},
    {"SWE", 23}, {"CHE", 24}, {"GBR", 25}, {"NZL", 26}, {"ARE", 27}, {"EST", 28}, {"HEB", 29}, {"LVA", 30},
    {"SVK", 31}, {"TUR", 32}, {"CHN", 50}, {"TWN", 51}, {"BRA", 52}, {"IRL", 33}, {"VNM", 58}, {"THA", 36},
    {"UKR", 59}, {"IRN", 60}, {"IRQ", 61}, {"MMR", 62}, {"KAZ", 63}, {"UZB", 64}, {"TJK", 65}, {"KGZ", 66},
    {"DZA", 67}, {"EGY", 68}, {"TUN", 69}, {"TZA", 70}, {"KEN", 71}, {"PHL", 35}, {"PAK", 72}, {"IDN", 73},
    {"KWT", 74}, {"SAU", 75}, {"QAT", 76}, {"ISR", 77}, {"LBN", 78}, {"BHR", 79}, {"AGO", 80}, {"COG", 81},
    {"HKG", 93}, {"SGP", 133}, {"GHA", 98}, {"ALB", 117}, {"AFG", 105}, {"ARG", 40}, {"ABW", 139},
    {"ETH", 111}, {"ATG", 140}, {"BRB", 142}, {"PSE", 104}, {"PAN", 149}, {"BLR", 118}, {"PRI", 148},
    {"BOL", 46}, {"BIH", 126}, {"BLZ", 47}, {"PRK", 89}, {"DOM", 156}, {"ECU", 43}, {"PYF", 91}, {"FJI", 94},
    {"COL", 84}, {"CRI", 44}, {"GRD", 145}, {"GEO", 99}, {"CUB", 151}, {"KAZ", 63}, {"HTI", 153}, {"KOR", 56},
    {"HND", 152}, {"KGZ", 66}, {"CAN", 53}, {"CMR", 132}, {"COD", 113}, {"LBR", 95}, {"LTU", 120},
    {"MLT", 130}, {"MDV", 37}, {"MYS", 134}, {"MKD", 129}, {"MNG", 85}, {"BGD", 86}, {"PER", 39}, {"MMR", 97},
    {"MDA", 90}, {"MAR", 106}, {"MEX", 54}, {"ZAF", 114}, {"NPL", 87}, {"NIC", 48}, {"NGA", 109}, {"JPN", 34},
    {"LKA", 88}, {"SLV", 92}, {"SDN", 110}, {"SUR", 136}, {"TJK", 124}, {"CYP", 127}, {"TZA", 70},
    {"TTO", 146}, {"GTM", 49}, {"TKM", 83}, {"VEN", 42}, {"URY", 38}, {"UZB", 64}, {"NCL", 135}, {"SYR", 103},
    {"JAM", 137}, {"ARM", 100}, {"YEM", 102}, {"IND", 82}, {"IDN", 73}, {"JOR", 96}, {"ZMB", 112},
    {"CHL", 41}, {"ISL", 119}, {"PRY", 45}, {"USA", 55}, {"ROU", 57}, {"OMN", 101}, {"BEN", 107},
    {"CIV", 108}, {"MOZ", 115}, {"LBY", 116}, {"MUS", 121}, {"AAA", 122}, {"ARE", 123}, {"BGD", 125},
    {"AAA", 128}, {"MNE", 131}, {"CUW", 138}, {"LCA", 141}, {"VCT", 143}, {"KNA", 144}, {"GUY", 147},
    {"KHM", 154}, {"ZWE", 155}, {"DOM", 156}, {"BNE", 157}, {"SOM", 158}, {"AZE", 159}, {"UGA", 160},
    {"RWA", 161}, {"GIN", 162}, {"BDI", 163}, {"AKZ", 164}, {"AND", 165}, {"AIA", 166}, {"ATA", 167},
    {"ASM", 168}, {"ALA", 169}, {"BFA", 170}, {"BMU", 171}, {"BRN", 172}, {"BES", 173}, {"BLM", 174},
    {"BHS", 175}, {"BTN", 176}, {"BVT", 177}, {"BWA", 178}, {"CCK", 179}, {"CAF", 180}, {"CPV", 181},
    {"DJI", 182}, {"DMA", 150}, {"ERI", 183}, {"ESH", 184}, {"FLK", 185}, {"FSM", 186}, {"FRO", 187},
    {"GAB", 188}, {"GIB", 190}, {"GRL", 191}, {"GLP", 193}, {"GNQ", 194}, {"GUM", 195}, {"GNB", 196},
    {"HMD", 197}, {"IMN", 198}, {"IOT", 199}, {"IMN", 198}, {"JEY", 200}, {"COM", 202}, {"CYM", 203},
    {"KIR", 201}, {"LIE", 204}, {"LSO", 205}, {"MCO", 206}, {"MAF", 207}, {"MDG", 208}, {"MLI", 209},
    {"MAC", 210}, {"MTQ", 211}, {"MRT", 212}, {"MSR", 213}, {"MWI", 214}, {"NAM", 215}, {"NER", 216},
    {"NFR", 217}, {"NRU", 218}, {"PNG", 219}, {"PCN", 220}, {"PLW", 221}, {"REU", 222}, {"SLB", 223},
    {"SYC", 224}, {"SJM", 225}, {"SLE", 226}, {"SMR", 227}, {"SEN", 228}, {"SSD", 229}, {"STP", 230},
    {"SWZ", 231}, {"TCA", 232}, {"TGO", 233}, {"TCD", 234}, {"TKL", 235}, {"TLS", 236}, {"TON", 237},
    {"TUV", 238}, {"VAT", 239}, {"VGB", 240}, {"VIR", 241}, {"WLF", 242}, {"WSM", 243}, {"MYT", 244},
    {"COD", 245}, {"GGY", 246}, {"GMB", 247}, {"MNP", 248}, {"ATF", 249}, {"NIU", 250}, {"UMI", 251},
    {"COK", 189}, {"GUF", 192}, {"AAA", 252},
};

// The size in the parameter is not enforced, since an array parameter is a pointer: the caller
// must really provide four writable bytes.
bool alg_country_id_to_code(int32_t id, char out[4]) {
    for (const alg_country_row &row : k_country_table) {
        // The row's byte is widened to int for the comparison, so an id outside 0 to 255 equals no
        // row instead of wrapping: 274 does not match 18.
        if (row.id == id) {
            // Copies the letters alone; the terminator is written separately on the next line.
            memcpy(out, row.code, 3);
            out[3] = 0;
            return true;
        }
    }
    return true;
}
