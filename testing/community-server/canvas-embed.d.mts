// Types of the boards family's test controls (`server.boards`).
export interface BoardControls {
  items(channelId: string): Record<string, unknown>[];
  embedUrl(channelId: string): string | null;
  watchState(channelId: string): { videoId: string | null; playing: boolean; positionMs: number; updatedAt: number };
}
