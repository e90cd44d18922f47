/* The one-draw-call floor of the sprite benchmark: the scene of
 * tests/support/SpriteScene.h (N sprites of an eight-frame animation of
 * 32 x 32 discs from a 128 x 64 sheet, at random whole pixels of an 800 x 600
 * window, each frame shown for four frames of 1/60 s) drawn by a minimal
 * fixed-function OpenGL 1.x program: every frame the CPU advances the
 * animation, fills one client vertex array with all the quads and draws them
 * with a single glDrawArrays, under the fragment states of the engine's
 * sprite effect (texture modulate, linear filtering, alpha test, blending,
 * depth test without writes), on the engine's own pixel format (8-bit red,
 * green and blue, no alpha, depth 24, stencil 8, double-buffered; asked for
 * depth 24 alone, the driver gives 32 bits of depth and no stencil) and with
 * the engine's clear (colour, depth and stencil).
 * Usage: SPRITES=N FRAMES=F peer_floor; prints "floor N <ms a frame> <CPU ms
 * a frame, every thread>" over F frames after one untimed frame, and the
 * depth and stencil bits it got on standard error. */
#include <GL/gl.h>
#include <SDL.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kWidth = 800, kHeight = 600, kCell = 32, kSheetWidth = 128, kSheetHeight = 64, kFrames = 8 };

/* Same as rt::SpriteSheetPixels: a disc of radius 15 in each cell. */
static void FillSheet(unsigned char* rgba) {
    static const unsigned char colours[8][3] = {{255, 64, 64},  {64, 255, 64},  {64, 64, 255},  {255, 255, 64},
                                                {64, 255, 255}, {255, 64, 255}, {255, 160, 32}, {240, 240, 240}};
    memset(rgba, 0, kSheetWidth * kSheetHeight * 4);
    for (int y = 0; y < kSheetHeight; ++y) {
        for (int x = 0; x < kSheetWidth; ++x) {
            const float dx = (float)(x % kCell) - 15.5f, dy = (float)(y % kCell) - 15.5f;
            if (dx * dx + dy * dy > 15.0f * 15.0f) continue;
            const unsigned char* c = colours[(y / kCell) * 4 + x / kCell];
            unsigned char* p = rgba + (y * kSheetWidth + x) * 4;
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    }
}

static double Seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

typedef struct {
    float x, y, u, v;
} Vertex;

typedef struct {
    float x, y, timer;
    int frame;
} Sprite;

static void Advance(Sprite* s, float dt) {
    s->timer += dt;
    if (0.05f < s->timer) {
        s->timer = 0.0f;
        s->frame = (s->frame + 1) % kFrames;
    }
}

static void Fill(const Sprite* sprites, int count, Vertex* out) {
    static const float corner[6][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f},
                                       {0.5f, 0.5f},   {-0.5f, 0.5f}, {-0.5f, -0.5f}};
    const float su = (float)kCell / kSheetWidth, sv = (float)kCell / kSheetHeight;
    for (int i = 0; i < count; ++i) {
        const Sprite* s = &sprites[i];
        const float u0 = su * (float)(s->frame % 4), v0 = sv * (float)(s->frame / 4);
        for (int k = 0; k < 6; ++k, ++out) {
            out->x = s->x + corner[k][0] * kCell;
            out->y = s->y + corner[k][1] * kCell;
            out->u = u0 + (corner[k][0] + 0.5f) * su;
            out->v = v0 + (corner[k][1] + 0.5f) * sv;
        }
    }
}

int main(void) {
    const char* n = getenv("SPRITES");
    const char* f = getenv("FRAMES");
    const int count = n ? atoi(n) : 1000;
    const int frames = f ? atoi(f) : 200;
    if (count <= 0 || frames <= 0) return 2;

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    /* The engine's PAL::GLSettings. */
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : NULL;
    if (!context) {
        fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    int depthBits = 0, stencilBits = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencilBits);
    fprintf(stderr, "floor: depth %d, stencil %d\n", depthBits, stencilBits);

    unsigned char* sheet = malloc(kSheetWidth * kSheetHeight * 4);
    FillSheet(sheet);
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSheetWidth, kSheetHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, sheet);
    free(sheet);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_NOTEQUAL, 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.1f, 0.1f, 0.1f, 1.0f);

    Sprite* sprites = malloc(sizeof(Sprite) * (size_t)count);
    Vertex* vertices = malloc(sizeof(Vertex) * 6 * (size_t)count);
    srand(11);
    for (int i = 0; i < count; ++i) {
        sprites[i].x = (float)(rand() % kWidth);
        sprites[i].y = (float)(rand() % kHeight);
        sprites[i].timer = 0.0f;
        sprites[i].frame = 0;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &vertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &vertices[0].u);

    double start = 0.0;
    clock_t cpuStart = 0;
    for (int frame = 0; frame <= frames; ++frame) {
        if (frame == 1) { /* frame 0 warms the driver up */
            start = Seconds();
            cpuStart = clock();
        }
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        for (int i = 0; i < count; ++i) Advance(&sprites[i], 1.0f / 60.0f);
        Fill(sprites, count, vertices);
        /* The depth mask also masks the clear. */
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glDepthMask(GL_FALSE);
        glDrawArrays(GL_TRIANGLES, 0, 6 * count);
        SDL_GL_SwapWindow(window);
    }
    printf("floor %d %.3f %.3f\n", count, (Seconds() - start) * 1000.0 / frames,
           (double)(clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC / frames);

    free(vertices);
    free(sprites);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
