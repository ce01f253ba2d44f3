/* A stand-in for the application the user dictates into: one window with a GtkTextView.
 * It mirrors the field's text into FIELD_OUT on every change, appends each key event
 * it receives ("press Control_L") and each mouse button press ("click 1") to FIELD_OUT.keys, and
 * writes FIELD_OUT.ready once the field has the focus. With FIELD_STALL_MS it stops answering for
 * that long once, when its text first passes 40 characters, as a busy editor does. Ends on SIGTERM,
 * and with the test that started it, also when that test is ended without its destructors running
 * (a sanitizer's report): left behind, it would hold the test's output open and hang ctest.
 */
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>

static const char* out_path;
static long stall_ms;

static void write_file(const char* path, const char* text, const char* mode) {
  char* tmp = g_strconcat(path, ".tmp", NULL);
  FILE* f = fopen(mode[0] == 'a' ? path : tmp, mode);
  if (f) {
    fputs(text, f);
    fclose(f);
    if (mode[0] != 'a') rename(tmp, path);
  }
  g_free(tmp);
}

static void on_changed(GtkTextBuffer* buffer, gpointer data) {
  (void)data;
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  char* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  write_file(out_path, text, "w");
  if (stall_ms > 0 && g_utf8_strlen(text, -1) > 40) {
    g_usleep(stall_ms * 1000);
    stall_ms = 0;
  }
  g_free(text);
}

static gboolean on_key(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  (void)widget;
  (void)data;
  char* keys = g_strconcat(out_path, ".keys", NULL);
  char* line = g_strdup_printf("%s %s\n", event->type == GDK_KEY_PRESS ? "press" : "release",
                               gdk_keyval_name(event->keyval));
  write_file(keys, line, "a");
  g_free(line);
  g_free(keys);
  return FALSE;
}

static gboolean on_click(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  (void)widget;
  (void)data;
  char* keys = g_strconcat(out_path, ".keys", NULL);
  char* line = g_strdup_printf("click %d\n", (int)event->button);
  write_file(keys, line, "a");
  g_free(line);
  g_free(keys);
  return FALSE;
}

static gboolean on_focus(GtkWidget* widget, GdkEvent* event, gpointer data) {
  (void)widget;
  (void)event;
  (void)data;
  char* ready = g_strconcat(out_path, ".ready", NULL);
  write_file(ready, "1", "w");
  g_free(ready);
  return FALSE;
}

static gboolean on_term(gpointer data) {
  (void)data;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
  const pid_t parent = getppid();
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) return 3;
  gtk_init(&argc, &argv);
  g_object_set(gtk_settings_get_default(), "gtk-enable-event-sounds", FALSE, NULL);
  out_path = getenv("FIELD_OUT");
  if (!out_path) return 2;
  if (getenv("FIELD_STALL_MS")) stall_ms = atol(getenv("FIELD_STALL_MS"));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), argc > 1 ? argv[1] : "talmora-field");
  gtk_window_set_default_size(GTK_WINDOW(window), 500, 300);
  gtk_window_move(GTK_WINDOW(window), 100, 100);
  GtkWidget* view = gtk_text_view_new();
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  const char* initial = getenv("FIELD_TEXT");
  if (initial) gtk_text_buffer_set_text(buffer, initial, -1);
  g_signal_connect(buffer, "changed", G_CALLBACK(on_changed), NULL);
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key), NULL);
  g_signal_connect(view, "key-release-event", G_CALLBACK(on_key), NULL);
  g_signal_connect(view, "focus-in-event", G_CALLBACK(on_focus), NULL);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_click), NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_unix_signal_add(SIGTERM, on_term, NULL);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);
  gtk_window_present(GTK_WINDOW(window));
  gtk_main();
  return 0;
}
